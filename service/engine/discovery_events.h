#pragma once

#include <cstdint>
#include <list>
#include <mutex>

namespace qrn {

// Device changes as the engine raises them. Texts are valid only during the
// call; a sink must return promptly (the engine thread waits) and must not
// add or remove sinks of the same fan-out from inside a call.
class IDiscoveryEvents {
public:
    virtual void OnDevicesChanged() = 0;
    virtual void OnDeviceAdded(const char* type, const char* name) = 0;
    virtual void OnDeviceRemoved(const char* type, const char* name) = 0;
    virtual void OnDeviceLocationAdded(const char* type, const char* name, const char* location) = 0;
    virtual void OnDeviceLocationResolved(const char* type, const char* name, const char* location) = 0;
    virtual void OnDeviceLocationRemoved(const char* type, const char* name, const char* location) = 0;

protected:
    ~IDiscoveryEvents() = default;
};

// Log lines: the mDNS library's level (0 error, 1 warning, 2 notice,
// 3 information, 4 debug) and the text without a line end.
class IDiscoveryLogEvent {
public:
    virtual void OnLog(std::int32_t level, const char* text) = 0;

protected:
    ~IDiscoveryLogEvent() = default;
};

// Calls every registered sink in registration order, under its lock, so no
// sink is called after its removal has returned. A sink registered twice is
// called twice; one removal takes every entry. Sinks are not owned.
class CDiscoveryEvents : public IDiscoveryEvents {
public:
    void AddSink(IDiscoveryEvents* sink);
    void RemoveSink(IDiscoveryEvents* sink);

    void OnDevicesChanged() override;
    void OnDeviceAdded(const char* type, const char* name) override;
    void OnDeviceRemoved(const char* type, const char* name) override;
    void OnDeviceLocationAdded(const char* type, const char* name, const char* location) override;
    void OnDeviceLocationResolved(const char* type, const char* name, const char* location) override;
    void OnDeviceLocationRemoved(const char* type, const char* name, const char* location) override;

private:
    template <typename Call>
    void ForEach(Call call);

    std::mutex m_lock;
    std::list<IDiscoveryEvents*> m_sinks;
};

// The process's one fan-out of log lines.
class CDiscoveryLogEvents : public IDiscoveryLogEvent {
public:
    void AddSink(IDiscoveryLogEvent* sink);
    void RemoveSink(IDiscoveryLogEvent* sink);
    void OnLog(std::int32_t level, const char* text) override;

private:
    std::mutex m_lock;
    std::list<IDiscoveryLogEvent*> m_sinks;
};

CDiscoveryLogEvents& GetDiscoveryLogEvents();
// Null is ignored.
void AddDiscoveryLogSink(IDiscoveryLogEvent* sink);
void RemoveDiscoveryLogSink(IDiscoveryLogEvent* sink);

} // namespace qrn

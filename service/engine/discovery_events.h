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

// Sinks in registration order, called under the list's lock, so no sink is
// called after its removal has returned. A sink registered twice is called
// twice; one removal takes every entry. Sinks are not owned.
template <typename Sink>
class CSinkList {
public:
    void Add(Sink* sink)
    {
        std::lock_guard guard(m_lock);
        m_sinks.push_back(sink);
    }
    void Remove(Sink* sink)
    {
        std::lock_guard guard(m_lock);
        m_sinks.remove(sink);
    }
    template <typename Call>
    void ForEach(Call call)
    {
        std::lock_guard guard(m_lock);
        for (Sink* sink : m_sinks)
            call(sink);
    }

private:
    std::mutex m_lock;
    std::list<Sink*> m_sinks;
};

// The engine's fan-out of device events.
class CDiscoveryEvents : public IDiscoveryEvents {
public:
    void AddSink(IDiscoveryEvents* sink) { m_sinks.Add(sink); }
    void RemoveSink(IDiscoveryEvents* sink) { m_sinks.Remove(sink); }

    void OnDevicesChanged() override;
    void OnDeviceAdded(const char* type, const char* name) override;
    void OnDeviceRemoved(const char* type, const char* name) override;
    void OnDeviceLocationAdded(const char* type, const char* name, const char* location) override;
    void OnDeviceLocationResolved(const char* type, const char* name, const char* location) override;
    void OnDeviceLocationRemoved(const char* type, const char* name, const char* location) override;

private:
    CSinkList<IDiscoveryEvents> m_sinks;
};

// The process's one fan-out of log lines.
class CDiscoveryLogEvents : public IDiscoveryLogEvent {
public:
    void AddSink(IDiscoveryLogEvent* sink) { m_sinks.Add(sink); }
    void RemoveSink(IDiscoveryLogEvent* sink) { m_sinks.Remove(sink); }
    void OnLog(std::int32_t level, const char* text) override
    {
        m_sinks.ForEach([&](IDiscoveryLogEvent* sink) { sink->OnLog(level, text); });
    }

private:
    CSinkList<IDiscoveryLogEvent> m_sinks;
};

CDiscoveryLogEvents& GetDiscoveryLogEvents();
// Null is ignored.
void AddDiscoveryLogSink(IDiscoveryLogEvent* sink);
void RemoveDiscoveryLogSink(IDiscoveryLogEvent* sink);

} // namespace qrn

#pragma once

#include "service/engine/qcb_manager.h"
#include "service/gw/can_record.h"
#include "service/gw/msg_protocol.h"
#include "service/qcb/comms_bridge.h"
#include "service/qcb/gateway.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace QCB::Discovery {

inline constexpr std::uint32_t kAnnouncementIdentifier = 0x1CF80000;
inline constexpr std::uint32_t kAnnouncementMask = 0xFFFF;
inline constexpr std::uint32_t kDeviceLifetimeMs = 60000;
inline constexpr std::uint32_t kRecordsPerReceive = 60;

struct DiscoverySettings {
    // The millisecond count devices expire by; the gateway clients' clock
    // when empty.
    std::function<std::uint32_t()> tickCount;
    // The rest after a cycle the gateway refused; the stop ends it at once.
    std::chrono::milliseconds refusedPause{1000};
    // The rest after a cycle that emptied the interface's queue (fewer
    // records than it had room for): an interface answers a receive at once,
    // with what it holds, and keeps what comes meanwhile. The stop ends it
    // at once.
    std::chrono::milliseconds drainedPause{1000};
};

// What one CAN announcement says.
struct Announcement {
    std::uint8_t deviceType = 0;
    std::uint16_t serial = 0;
    std::uint8_t commsVersion = 0;
    std::uint16_t requestBase = 0;
    std::uint16_t responseBase = 0;
};

// False for a message that is no announcement: not 7 data bytes, or a CRC
// that is not the identifier's low 16 bits.
bool ReadAnnouncement(const qrn::gw::CCanRecord& record, Announcement& announcement);

// The devices heard on one interface's CAN bus and what was reported of
// them: the state of a CAN-side discovery, without its thread.
class CDeviceTable {
public:
    CDeviceTable(Manager::IDiscovery* sink, std::uint8_t bitrate, std::uint16_t port, std::int32_t interfaceNumber)
        : m_sink(sink), m_bitrate(bitrate), m_port(port), m_interfaceNumber(interfaceNumber)
    {
    }
    ~CDeviceTable() { RemoveAll(); }
    CDeviceTable(const CDeviceTable&) = delete;
    CDeviceTable& operator=(const CDeviceTable&) = delete;

    // Added, updated or only refreshed.
    void OnAnnouncement(const Announcement& announcement, std::uint32_t now);
    // Removes every device last heard more than the lifetime before now.
    void ExpireDevices(std::uint32_t now);
    // In order of first sighting.
    void RemoveAll();
    std::size_t Size() const { return m_entries.size(); }

private:
    struct Entry {
        Announcement values;
        std::uint32_t expiry = 0;
        Manager::Record* record = nullptr;
    };

    Manager::IDiscovery* const m_sink;
    const std::uint8_t m_bitrate;
    const std::uint16_t m_port;
    const std::int32_t m_interfaceNumber;
    std::deque<Entry> m_entries;
};

// One interface's CAN-side discovery: it reports the interface, opens the
// CAN side in message mode through the interface's own gateway and reports
// the devices it hears announcing themselves. The gateway keeps it as a
// service; it ends with the gateway.
class CDiscovery : public GW::IService {
public:
    static std::shared_ptr<CDiscovery> Create(GW::IGateway* gateway, std::uint16_t port, std::uint8_t bitrate,
                                              std::int32_t interfaceNumber, const std::string& description,
                                              Manager::IDiscovery* sink, DiscoverySettings settings = {});
    ~CDiscovery() override;
    CDiscovery(const CDiscovery&) = delete;
    CDiscovery& operator=(const CDiscovery&) = delete;

    const std::shared_ptr<CCommsBridge>& Bridge() const { return m_bridge; }

private:
    CDiscovery(GW::IGateway* gateway, std::uint16_t port, std::uint8_t bitrate, std::int32_t interfaceNumber,
               const std::string& description, Manager::IDiscovery* sink, DiscoverySettings settings);
    void ThreadProc();
    std::uint32_t Now() const;
    // False once stopped.
    bool Pause(std::chrono::milliseconds rest);

    const std::uint16_t m_port;
    const std::int32_t m_interfaceNumber;
    const std::string m_description;
    Manager::IDiscovery* const m_sink;
    const std::uint8_t m_bitrate;
    const DiscoverySettings m_settings;
    std::shared_ptr<CCommsBridge> m_bridge;
    std::unique_ptr<qrn::gw::CMsgProtocol> m_protocol;
    CDeviceTable m_devices; // the thread's while it runs, then the destructor's
    std::mutex m_stopLock;
    std::condition_variable m_stopped;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace QCB::Discovery

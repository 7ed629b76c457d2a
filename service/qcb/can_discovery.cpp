#include "service/qcb/can_discovery.h"

#include "service/gw/crc.h"
#include "service/gw/result_codes.h"
#include "service/gw/tick_clock.h"

#include <vector>

namespace QCB::Discovery {

namespace {

constexpr std::uint8_t kAnnouncementLength = 7;
constexpr std::uint16_t kChunk = 1024;
constexpr std::uint8_t kWindow = 2;
constexpr std::uint8_t kFirstOpenParameter = 0;
constexpr std::uint8_t kSecondOpenParameter = 5;
constexpr std::uint8_t kReceiveOption = 0;

bool UsesLayoutB(const std::uint8_t* data)
{
    return (data[1] == 5 || data[1] == 26) && data[4] == 1;
}

// A status the gateway answered with: the request was refused, not lost.
bool Refused(qrn::gw::Result result)
{
    return result > qrn::gw::kResultStatusBase && result <= qrn::gw::StatusResult(0xFF);
}

} // namespace

bool ReadAnnouncement(const qrn::gw::CCanRecord& record, Announcement& announcement)
{
    const std::uint32_t identifier = record.identifier;
    if (record.length != kAnnouncementLength
        || qrn::gw::Crc16(record.data, kAnnouncementLength) != std::uint16_t(identifier & 0xFFFF))
        return false;
    const std::uint8_t* data = record.data;
    announcement.deviceType = data[1];
    announcement.serial = std::uint16_t((data[2] << 8) | data[3]);
    if (UsesLayoutB(data)) {
        announcement.commsVersion = 1;
        announcement.requestBase = std::uint16_t(data[5] * 16);
        announcement.responseBase = std::uint16_t(data[6] * 16);
    } else {
        announcement.commsVersion = data[0];
        announcement.requestBase = std::uint16_t(data[4] * 16);
        announcement.responseBase = std::uint16_t(data[5] * 16);
    }
    return true;
}

void CDeviceTable::OnAnnouncement(const Announcement& announcement, std::uint32_t now)
{
    for (Entry& entry : m_entries) {
        if (entry.values.deviceType != announcement.deviceType || entry.values.serial != announcement.serial)
            continue;
        if (entry.values.commsVersion != announcement.commsVersion
            || entry.values.requestBase != announcement.requestBase
            || entry.values.responseBase != announcement.responseBase) {
            entry.values = announcement;
            m_sink->UpdateRecord(entry.record, announcement.commsVersion, announcement.requestBase,
                                 announcement.responseBase);
        }
        entry.expiry = now + kDeviceLifetimeMs;
        return;
    }
    Entry entry;
    entry.values = announcement;
    entry.record = m_sink->AddDeviceRecord(m_bitrate, m_port, announcement.deviceType, announcement.serial,
                                           announcement.commsVersion, announcement.requestBase,
                                           announcement.responseBase, m_interfaceNumber);
    entry.expiry = now + kDeviceLifetimeMs;
    m_entries.push_back(entry);
}

void CDeviceTable::ExpireDevices(std::uint32_t now)
{
    std::vector<Manager::Record*> expired;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // Ticks wrap: what lies before is what the difference says.
        if (std::int32_t(now - it->expiry) > 0) {
            expired.push_back(it->record);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    for (Manager::Record* record : expired)
        m_sink->RemoveRecord(record);
}

void CDeviceTable::RemoveAll()
{
    while (!m_entries.empty()) {
        Manager::Record* record = m_entries.front().record;
        m_entries.pop_front();
        m_sink->RemoveRecord(record);
    }
}

std::shared_ptr<CDiscovery> CDiscovery::Create(GW::IGateway* gateway, std::uint16_t port, std::uint8_t bitrate,
                                               std::int32_t interfaceNumber, const std::string& description,
                                               Manager::IDiscovery* sink, DiscoverySettings settings)
{
    return std::shared_ptr<CDiscovery>(
        new CDiscovery(gateway, port, bitrate, interfaceNumber, description, sink, std::move(settings)));
}

CDiscovery::CDiscovery(GW::IGateway* gateway, std::uint16_t port, std::uint8_t bitrate, std::int32_t interfaceNumber,
                       const std::string& description, Manager::IDiscovery* sink, DiscoverySettings settings)
    : m_port(port), m_interfaceNumber(interfaceNumber), m_description(description), m_sink(sink), m_bitrate(bitrate),
      m_settings(std::move(settings)), m_bridge(CCommsBridge::Create(gateway)),
      m_protocol(std::make_unique<qrn::gw::CMsgProtocol>(m_bridge)),
      m_devices(sink, bitrate, port, interfaceNumber)
{
    m_thread = std::thread([this] { ThreadProc(); });
}

CDiscovery::~CDiscovery()
{
    {
        std::lock_guard hold(m_stopLock);
        m_stop = true;
    }
    m_stopped.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    m_devices.RemoveAll();
    m_protocol.reset();
}

std::uint32_t CDiscovery::Now() const
{
    return m_settings.tickCount ? m_settings.tickCount() : qrn::gw::TickClock().GetTickCount();
}

bool CDiscovery::Pause(std::chrono::milliseconds rest)
{
    std::unique_lock hold(m_stopLock);
    return !m_stopped.wait_for(hold, rest, [this] { return m_stop.load(); });
}

void CDiscovery::ThreadProc()
{
    std::vector<qrn::gw::CCanRecord> records(kRecordsPerReceive);
    Manager::Record* gatewayRecord = m_sink->AddGatewayRecord(m_bitrate, m_port, m_interfaceNumber, m_description);
    const qrn::gw::Result opened =
        m_protocol->Open(kAnnouncementIdentifier, kAnnouncementMask, kFirstOpenParameter, kChunk, kChunk, kWindow,
                         m_bitrate, false, true, kSecondOpenParameter);
    bool running = !qrn::gw::Failed(opened);
    while (running && !m_stop) {
        std::uint32_t count = 0;
        const qrn::gw::Result result =
            m_protocol->Receive(records.data(), kRecordsPerReceive, kReceiveOption, &count);
        if (!qrn::gw::Failed(result)) {
            for (std::uint32_t i = 0; i < count && i < kRecordsPerReceive; ++i) {
                Announcement announcement;
                if (ReadAnnouncement(records[i], announcement))
                    m_devices.OnAnnouncement(announcement, Now());
            }
        }
        m_devices.ExpireDevices(Now());
        // Once a peer has taken the bus over, every request is refused at
        // once, and an idle bus's interface answers at once with nothing:
        // without a rest the cycles would spin.
        if (Refused(result) && !Pause(m_settings.refusedPause))
            break;
        if (!qrn::gw::Failed(result) && count < kRecordsPerReceive && !Pause(m_settings.drainedPause))
            break;
    }
    m_sink->RemoveRecord(gatewayRecord);
    m_protocol->Close();
}

} // namespace QCB::Discovery

/*
 * Turns the QCB manager's reports into DNS-SD records and publishes them from the engine thread.
 * Adding or updating a record stores its data under the sink's lock, then posts an action; run on
 * that thread, the action retakes the lock and calls Announce, which fills the record's entry
 * group or refreshes its TXT data. Removal posts a withdrawal the same way before the record is
 * deleted. A name collision reported by the library renames the record and announces it again.
 * Resetting the groups lets a later announcement of all records publish them afresh under the
 * names they already had.
 */
#include "service/engine/qcb_records.h"

#include "service/common/debug_trace.h"
#include "service/engine/discovery_engine.h"

#include <cstdio>
#include <unistd.h>

namespace qrn {

namespace {

constexpr int kTxtVersion = 1;
constexpr int kSetChunk = 1024;
constexpr int kDeviceExamineChunk = 1024;
constexpr int kGatewayExamineChunk = 256;
constexpr int kOverlap = 2;
constexpr int kMaxRenames = 100;

// The library's alternative, taken until it differs from the name.
std::string NextName(const std::string& name)
{
    std::string next = name;
    do
        next = qrn::mdns::AlternativeServiceName(next);
    while (next == name);
    return next;
}

std::string Format(const char* format, auto... values)
{
    // snprintf cuts a longer result to 255 characters and still terminates it.
    char text[256];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

std::string SystemHostName()
{
    // Zeroed and offered one byte short, because gethostname need not terminate a name it had to
    // cut.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return "localhost";
    return name;
}

// The longest start of the text that is whole UTF-8 characters and at most
// the limit long.
std::string CutAtCharacter(const std::string& text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    // With limit 3, "abé" (61 62 C3 A9) has the continuation byte A9 at index 3, so the end steps
    // back to 2 and "ab" is left rather than half a character.
    std::size_t end = limit;
    // Step back over continuation bytes to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace

CQrnQCBDevice::CQrnQCBDevice(CQrnDiscovery* engine, std::uint16_t port, std::uint8_t deviceType,
                             std::uint16_t serial, std::int32_t interfaceNumber, std::uint8_t bitrate)
    : m_engine(engine), m_port(port), m_deviceType(deviceType), m_serial(serial), m_interfaceNumber(interfaceNumber),
      m_bitrate(bitrate)
{
}

std::vector<std::string> CQrnQCBDevice::GetTxtRecord() const
{
    return {Format("txtvers=%d", kTxtVersion),
            Format("canif=%d", int(m_canInterface)),
            Format("cankbaud=%d", QCB::Manager::CanBitrateToKbaud(m_bitrate)),
            Format("reqbase=0x%X", unsigned(m_requestBase)),
            Format("resbase=0x%X", unsigned(m_responseBase)),
            Format("comver=%d", int(m_commsVersion)),
            Format("gw_set=%d", kSetChunk),
            Format("gw_examine=%d", kDeviceExamineChunk),
            Format("gw_overlap=%d", kOverlap)};
}

std::string CQrnQCBDevice::GetServiceType() const
{
    return Format("_quarn-%02X._udp", unsigned(m_deviceType));
}

std::string CQrnQCBDevice::MakeInstanceName(mdns::IBackend*) const
{
    // Interface 1 goes without a number: type 0x1A with serial 42 is "1A:42" there and "1A:42 #2"
    // on interface 2.
    if (m_interfaceNumber == 1)
        return Format("%02X:%u", unsigned(m_deviceType), unsigned(m_serial));
    return Format("%02X:%u #%u", unsigned(m_deviceType), unsigned(m_serial), unsigned(m_interfaceNumber));
}

void CQrnQCBDevice::Announce(mdns::IBackend* server, bool force)
{
    // Made once and then kept, so a name changed after a collision survives Withdraw, ResetGroup
    // and later announcements. This happens even without a server, in which case a gateway takes
    // the system's host name.
    if (m_name.empty())
        m_name = MakeInstanceName(server);
    if (!server)
        return;
    // Made on first need and again after Withdraw has dropped it. The group reports its state back
    // to this record, so the record has to outlive it.
    if (!m_group)
        m_group = server->NewEntryGroup(this);
    if (!m_group)
        return;
    // An empty group is a new one or one that was reset; it needs the whole service added, while a
    // filled one can only have its TXT data replaced.
    if (m_group->IsEmpty()) {
        int added = m_group->AddService(mdns::kInterfaceAny, mdns::kProtocolIPv6, mdns::kPublishNoCookie, m_name,
                                        GetServiceType(), m_port, GetTxtRecord());
        // Another service on this host has the name: the next one, as a
        // collision on the network gets.
        for (int tries = 0; added == mdns::kErrorCollision && tries < kMaxRenames; ++tries) {
            m_name = NextName(m_name);
            m_group->Reset();
            added = m_group->AddService(mdns::kInterfaceAny, mdns::kProtocolIPv6, mdns::kPublishNoCookie, m_name,
                                        GetServiceType(), m_port, GetTxtRecord());
        }
        // Reached with a collision only once 100 further names were tried; another error ends the
        // loop at once. Either way the group is not committed, and m_name keeps the last name
        // tried.
        if (added < 0) {
            DebugTrace("CQrnQCBDevice::Announce: %s %s refused (%d)\n", m_name.c_str(), GetServiceType().c_str(),
                       added);
            return;
        }
        m_group->Commit();
    } else if (force) {
        m_group->UpdateServiceTxt(mdns::kInterfaceAny, mdns::kProtocolIPv6, mdns::kPublishNoCookie, m_name,
                                  GetServiceType(), GetTxtRecord());
    }
}

void CQrnQCBDevice::Withdraw()
{
    // Destroys the group, unlike ResetGroup, which keeps the object for refilling. The next
    // Announce has to ask the server for a new one.
    m_group.reset();
}

void CQrnQCBDevice::ResetGroup()
{
    if (m_group)
        m_group->Reset();
}

void CQrnQCBDevice::SetParameters(std::uint8_t commsVersion, std::uint16_t requestBase, std::uint16_t responseBase)
{
    m_commsVersion = commsVersion;
    m_requestBase = requestBase;
    m_responseBase = responseBase;
}

void CQrnQCBDevice::OnEntryGroupState(int state)
{
    if (state != mdns::kGroupCollision)
        return;
    const std::string taken = m_name;
    m_name = NextName(m_name);
    DebugTrace("CQrnQCBDevice: %s is taken, announcing %s\n", taken.c_str(), m_name.c_str());
    // The reset has to come first: without force, Announce does nothing to a group that still
    // holds the service under the old name.
    ResetGroup();
    Announce(m_engine->GetServer(), false);
}

// The serial is passed as 0 because the gateway's own name, service type and TXT data do not use
// it.
CQrnQCBGWDevice::CQrnQCBGWDevice(CQrnDiscovery* engine, std::uint16_t port, std::int32_t interfaceNumber,
                                 const std::string& description, std::uint8_t bitrate)
    : CQrnQCBDevice(engine, port, kDeviceType, 0, interfaceNumber, bitrate), m_description(description)
{
}

std::vector<std::string> CQrnQCBGWDevice::GetTxtRecord() const
{
    // Leaves out the request base, response base and comms version that a device announces, and
    // gives a smaller examine chunk, 256 instead of 1024.
    return {Format("txtvers=%d", kTxtVersion),
            Format("canif=%d", int(m_canInterface)),
            Format("cankbaud=%d", QCB::Manager::CanBitrateToKbaud(m_bitrate)),
            Format("gw_set=%d", kSetChunk),
            Format("gw_examine=%d", kGatewayExamineChunk),
            Format("gw_overlap=%d", kOverlap)};
}

std::string CQrnQCBGWDevice::GetServiceType() const
{
    return "_quarn-gw-can._udp";
}

std::string CQrnQCBGWDevice::MakeInstanceName(mdns::IBackend* server) const
{
    return GatewayInstanceName(m_description, m_interfaceNumber, server ? server->HostName() : SystemHostName());
}

std::string GatewayInstanceName(const std::string& description, std::int32_t interfaceNumber,
                                const std::string& host)
{
    const std::string prefix = Format("%02X::", unsigned(CQrnQCBGWDevice::kDeviceType));
    // The host is appended outside Format, so its length is not bound by that function's buffer.
    const std::string suffix = Format(" %d on ", int(interfaceNumber)) + host;
    const std::size_t fixed = prefix.size() + suffix.size();
    // Without this test the subtraction below could wrap around to a huge size. The description is
    // dropped here, and the end of the host name is cut as well if needed.
    if (fixed >= CQrnQCBGWDevice::kMaxInstanceName)
        return CutAtCharacter(prefix + suffix, CQrnQCBGWDevice::kMaxInstanceName);
    // On "host", interface 1 has the 4-byte prefix "0B::" and the 10-byte suffix " 1 on host",
    // which leaves 63 - 14 = 49 bytes for the description. The limit counts bytes, so accented
    // text gets fewer characters.
    return prefix + CutAtCharacter(description, CQrnQCBGWDevice::kMaxInstanceName - fixed) + suffix;
}

bool CQCBAction::Execute(CQrnDiscovery* engine)
{
    // Announce reads the parameters that UpdateRecord may be writing on another thread, so the
    // lock is held for the whole call.
    std::lock_guard hold(m_devices.m_lock);
    if (m_announce)
        m_record->Announce(engine->GetServer(), true);
    else
        m_record->Withdraw();
    return true;
}

CQrnQCBDiscoveryDevices::~CQrnQCBDiscoveryDevices() = default;

QCB::Manager::Record* CQrnQCBDiscoveryDevices::AddGatewayRecord(std::uint8_t bitrate, std::uint16_t port,
                                                                std::int32_t interfaceNumber,
                                                                const std::string& description)
{
    auto made = std::make_unique<CQrnQCBGWDevice>(m_engine, port, interfaceNumber, description, bitrate);
    // Taken before the move empties the pointer. The address stays good while the list changes
    // around it, and it is the handle the caller gets.
    CQrnQCBDevice* record = made.get();
    {
        std::lock_guard hold(m_lock);
        m_records.push_back(std::move(made));
    }
    // Called once the lock is released, since it waits for the engine thread. The zeros never
    // show, as a gateway's TXT data has no such items.
    UpdateRecord(record, 0, 0, 0);
    return record;
}

QCB::Manager::Record* CQrnQCBDiscoveryDevices::AddDeviceRecord(std::uint8_t bitrate, std::uint16_t port,
                                                               std::uint8_t deviceType, std::uint16_t serial,
                                                               std::uint8_t commsVersion, std::uint16_t requestBase,
                                                               std::uint16_t responseBase,
                                                               std::int32_t interfaceNumber)
{
    auto made = std::make_unique<CQrnQCBDevice>(m_engine, port, deviceType, serial, interfaceNumber, bitrate);
    CQrnQCBDevice* record = made.get();
    {
        std::lock_guard hold(m_lock);
        m_records.push_back(std::move(made));
    }
    UpdateRecord(record, commsVersion, requestBase, responseBase);
    return record;
}

void CQrnQCBDiscoveryDevices::UpdateRecord(QCB::Manager::Record* record, std::uint8_t commsVersion,
                                           std::uint16_t requestBase, std::uint16_t responseBase)
{
    // The record must be one this sink handed out and has not yet removed; the cast does not check
    // its type.
    auto* device = static_cast<CQrnQCBDevice*>(record);
    if (!device)
        return;
    {
        std::lock_guard hold(m_lock);
        device->SetParameters(commsVersion, requestBase, responseBase);
    }
    // The lock is released by now: Execute takes it on the engine thread while this call waits,
    // and a recursive mutex lets only its own holder in again.
    CQCBAction announce(*this, device, true);
    m_engine->PostAction(announce);
}

void CQrnQCBDiscoveryDevices::RemoveRecord(QCB::Manager::Record* record)
{
    auto* device = static_cast<CQrnQCBDevice*>(record);
    if (!device)
        return;
    // Withdrawn before the list lets go of it, because the action works on the bare pointer.
    CQCBAction withdraw(*this, device, false);
    if (!m_engine->PostAction(withdraw)) {
        // The engine thread has ended: nothing else touches the group now.
        std::lock_guard hold(m_lock);
        device->Withdraw();
    }
    std::lock_guard hold(m_lock);
    // Found by address and deleted here, so the caller's pointer is dead from now on.
    m_records.remove_if([device](const std::unique_ptr<CQrnQCBDevice>& held) { return held.get() == device; });
}

void CQrnQCBDiscoveryDevices::ResetGroups()
{
    std::lock_guard hold(m_lock);
    for (const auto& record : m_records)
        record->ResetGroup();
}

void CQrnQCBDiscoveryDevices::AnnounceAll(mdns::IBackend* server)
{
    std::lock_guard hold(m_lock);
    // Force makes records whose groups are still filled send their TXT data again; those that were
    // reset or withdrawn are published in full.
    for (const auto& record : m_records)
        record->Announce(server, true);
}

void CQrnQCBDiscoveryDevices::WithdrawAll()
{
    // The records stay in the list with their names and parameters, so AnnounceAll can bring them
    // back on another server.
    std::lock_guard hold(m_lock);
    for (const auto& record : m_records)
        record->Withdraw();
}

std::size_t CQrnQCBDiscoveryDevices::Count()
{
    std::lock_guard hold(m_lock);
    return m_records.size();
}

} // namespace qrn

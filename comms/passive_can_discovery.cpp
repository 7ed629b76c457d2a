#include "comms/passive_can_discovery.h"

#include "comms/comms_factory.h"
#include "comms/comms_messages.h"
#include "comms/commsexception.h"
#include "comms/connection_records.h"
#include "comms/gateway_to_can_msg_mode_comms_protocol.h"
#include "comms/usb_gateway_driver.h"
#include "comms/winsock_gateway_driver.h"
#include "foundation/crc.h"

#include <chrono>
#include <thread>

namespace {

constexpr int kMessagesPerRead = 60;
constexpr int kReadIntervalMs = 100;
constexpr int kListeningWindowMs = 2000;
constexpr std::uint32_t kAnnouncementId = 0x1CF80000;
constexpr std::uint32_t kAnnouncementMask = 0xFFFF;

const DiscoveryClock* g_clock = nullptr;

std::int64_t Now()
{
    if (g_clock)
        return g_clock->now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Pause(int milliseconds)
{
    if (g_clock)
        return g_clock->pause(milliseconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void Append(CDeviceDiscoveryMessage*& head, CDeviceDiscoveryMessage*& tail, CDeviceDiscoveryMessage* record)
{
    if (tail)
        tail->SetNext(record);
    else
        head = record;
    tail = record;
}

} // namespace

CDeviceDiscoveryMessage::CDeviceDiscoveryMessage(std::uint8_t deviceType_, std::uint16_t serialNumber_,
                                                 std::uint8_t commsVersion_, std::uint8_t canBus_,
                                                 std::uint16_t requestId_, std::uint16_t responseId_,
                                                 std::uint8_t extraByte_)
    : deviceType(deviceType_)
    , serialNumber(serialNumber_)
    , commsVersion(commsVersion_)
    , canBus(canBus_)
    , requestId(requestId_)
    , responseId(responseId_)
    , extraByte(extraByte_)
{
}

CDeviceDiscoveryMessage::CDeviceDiscoveryMessage(const CDeviceDiscoveryMessage& other)
    : CDeviceDiscoveryMessage(other.deviceType, other.serialNumber, other.commsVersion, other.canBus,
                              other.requestId, other.responseId, other.extraByte)
{
}

CDeviceDiscoveryMessage& CDeviceDiscoveryMessage::operator=(const CDeviceDiscoveryMessage& other)
{
    deviceType = other.deviceType;
    serialNumber = other.serialNumber;
    commsVersion = other.commsVersion;
    canBus = other.canBus;
    requestId = other.requestId;
    responseId = other.responseId;
    extraByte = other.extraByte;
    return *this;
}

CDeviceDiscoveryMessage* FindDeviceDiscoveryMessage(CDeviceDiscoveryMessage* chain,
                                                    const CDeviceDiscoveryMessage& record)
{
    for (; chain; chain = chain->GetNext()) {
        if (chain->IsSameDevice(record))
            return chain;
    }
    return nullptr;
}

void FreeDeviceDiscoveryMessages(CDeviceDiscoveryMessage* chain)
{
    while (chain) {
        CDeviceDiscoveryMessage* const following = chain->GetNext();
        delete chain;
        chain = following;
    }
}

bool DecodeDeviceAnnouncement(std::uint32_t idWord, const std::uint8_t* data, int length, std::uint8_t canBus,
                              CDeviceDiscoveryMessage& record)
{
    if (length != 7)
        return false;
    const bool standard = (idWord >> 30) == 1u;
    const std::uint32_t identifier = standard ? (idWord >> 18) & 0x7FFu : idWord & 0x1FFFFFFFu;
    if (CalcCrc16(data, 7, 0xFFFF) != static_cast<std::uint16_t>(identifier))
        return false;
    const std::uint16_t serial = static_cast<std::uint16_t>((data[2] << 8) | data[3]);
    if ((data[1] == 5 || data[1] == 26) && data[4] == 1)
        record = CDeviceDiscoveryMessage(data[1], serial, data[4], canBus, static_cast<std::uint16_t>(data[5] * 16),
                                         static_cast<std::uint16_t>(data[6] * 16), data[0]);
    else
        record = CDeviceDiscoveryMessage(data[1], serial, data[0], canBus, static_cast<std::uint16_t>(data[4] * 16),
                                         static_cast<std::uint16_t>(data[5] * 16), data[6]);
    return true;
}

void SetDiscoveryClock(const DiscoveryClock* clock)
{
    g_clock = clock;
}

CCANPassiveDiscoveryComms::CCANPassiveDiscoveryComms(std::uint8_t canBus) : m_canBus(canBus) {}

CCANPassiveDiscoveryComms::~CCANPassiveDiscoveryComms() = default;

void CCANPassiveDiscoveryComms::OpenMsgModeProtocol(IGatewayDriver* driver, unsigned options)
{
    auto transport = std::make_unique<CGatewayToCANMsgModeCommsProtocol>(driver, true, kAnnouncementId,
                                                                          kAnnouncementMask, m_canBus, 0);
    transport->OpenWithHandleReset(IsCommsQuiet(), options, 0);
    m_transport = std::move(transport);
}

bool CCANPassiveDiscoveryComms::Open(bool useIp, const CIPDiscoverySettings& settings)
{
    m_transport.reset();
    IGatewayDriver* driver = nullptr;
    bool opened = false;
    unsigned options = 0;
    if (useIp) {
        GetIpDeviceDiscoveryManager().AddServiceType("_quarn-gw-can._udp");
        driver = new CGatewayDriver_WinSock(settings);
    } else {
        auto* usb = new CGatewayDriver_FT_Win32_Persist;
        usb->SetAcceptedNumbers({static_cast<int>(kUsbToCanDeviceNumber)});
        driver = usb;
        // The USB-to-CAN interface needs gateway version 3 for message mode.
        options = 2;
    }
    try {
        opened = driver->Open();
    } catch (...) {
        CloseAndReleaseDriver(driver);
        throw;
    }
    if (opened)
        OpenMsgModeProtocol(driver, options); // owns the driver from here, even when it fails
    else
        CloseAndReleaseDriver(driver);
    if (!m_transport)
        throw CCommsException(0, 1, "Unable to connect to a Gateway that supports device discovery.");
    return true;
}

bool CCANPassiveDiscoveryComms::ReadDeviceMessages(CDeviceDiscoveryMessage** chain)
{
    *chain = nullptr;
    if (!m_transport)
        return false;
    can_msg_p messages[kMessagesPerRead] = {};
    int count = 0;
    m_transport->ReadCanMessages(kMessagesPerRead, messages, &count);
    CDeviceDiscoveryMessage* tail = nullptr;
    for (int i = 0; i < count && i < kMessagesPerRead; ++i) {
        const can_msg_p& message = messages[i];
        CDeviceDiscoveryMessage record;
        if (message.id == 0 || !DecodeDeviceAnnouncement(message.id, message.data, message.length, m_canBus, record))
            continue;
        Append(*chain, tail, new CDeviceDiscoveryMessage(record));
    }
    return *chain != nullptr;
}

bool CCANPassiveDiscoveryComms::CollectDevices(CDeviceDiscoveryMessage** chain)
{
    *chain = nullptr;
    DiscoveryChain result;
    CDeviceDiscoveryMessage* tail = nullptr;
    const std::int64_t start = Now();
    do {
        Pause(kReadIntervalMs);
        CDeviceDiscoveryMessage* read = nullptr;
        ReadDeviceMessages(&read);
        const DiscoveryChain heard(read);
        for (auto* record = read; record; record = record->GetNext()) {
            if (FindDeviceDiscoveryMessage(result.get(), *record))
                continue;
            CDeviceDiscoveryMessage* head = result.release();
            Append(head, tail, new CDeviceDiscoveryMessage(*record));
            result.reset(head);
        }
    } while (Now() - start < kListeningWindowMs);
    *chain = result.release();
    return *chain != nullptr;
}

bool CCANPassiveDiscoveryComms::FindDeviceOfType(std::uint8_t deviceType, CDeviceDiscoveryMessage& record)
{
    const std::int64_t start = Now();
    do {
        Pause(kReadIntervalMs);
        CDeviceDiscoveryMessage* read = nullptr;
        ReadDeviceMessages(&read);
        const DiscoveryChain heard(read);
        for (auto* found = read; found; found = found->GetNext()) {
            if (found->GetDeviceType() == deviceType) {
                record = *found;
                return true;
            }
        }
    } while (Now() - start < kListeningWindowMs);
    return false;
}

bool DiscoverCanDevicesPassively(std::uint8_t deviceType, std::uint8_t canBus, bool useIp,
                                 const CDeviceConnectionInfo* connection, CDeviceDiscoveryMessage& record)
{
    CIPDiscoverySettings settings;
    if (const auto* ip = dynamic_cast<const CIPDeviceConnectionInfo*>(connection))
        BuildDeviceServiceTypes(*ip, false, settings);
    CCANPassiveDiscoveryComms discovery(canBus);
    if (!discovery.Open(useIp, settings))
        return false;
    return discovery.FindDeviceOfType(deviceType, record);
}

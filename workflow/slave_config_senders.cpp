#include "workflow/slave_config_senders.h"

#include "comms/comms_factory.h"
#include "comms/comms_messages.h"
#include "comms/commsexception.h"
#include "comms/connection_manager.h"
#include "comms/connection_records.h"
#include "comms/dash_comms.h"
#include "comms/dash_comms_exception_handler.h"
#include "comms/gateway_to_can_comms_protocol.h"
#include "comms/ip_discovery.h"
#include "comms/peripheral_comms.h"
#include "comms/usb_gateway_driver.h"
#include "comms/winsock_gateway_driver.h"
#include "device/default_slave_config.h"
#include "device/gexnet_config_blob.h"
#include "device/hardware_types.h"
#include "foundation/device_family.h"
#include "foundation/progress.h"
#include "workflow/config_send_recv.h"
#include "workflow/slave_records.h"
#include "workflow/transfer_support.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace {

constexpr int kConfigurationArea = 16;
// The gateway restarts the slave through the restart command word.
constexpr std::uint32_t kRestartThroughCommandWord = 0x10000;

// The smaller of the two, a 0 standing for no limit.
std::uint32_t SmallerNonZero(std::uint32_t a, std::uint32_t b)
{
    if (a == 0)
        return b;
    if (b == 0)
        return a;
    return std::min(a, b);
}

// What the slave's network record says of the gateway's limits.
void NarrowToPublishedLimits(CGatewayToCANCommsProtocol& protocol, std::uint16_t serialNumber, int maxWriteBlock)
{
    CEthernetDevice device;
    if (!GetIpDeviceDiscoveryManager().FindDeviceBySerial(std::to_string(serialNumber), device, true))
        return;
    const CEthernetDevice* found = &device;
    std::uint32_t overlap = 0, set = 0, examine = 0;
    found->GetGatewayOverlap(overlap);
    found->GetGatewaySetSize(set);
    found->GetGatewayExamineSize(examine);
    protocol.SetMaxOutstanding(
        static_cast<int>(SmallerNonZero(static_cast<std::uint32_t>(protocol.GetMaxOutstanding()), overlap)));
    const auto write = SmallerNonZero(static_cast<std::uint32_t>(protocol.GetMaxWriteBlockSize()), set);
    protocol.SetMaxWriteBlockSize(std::min(maxWriteBlock, static_cast<int>(write)));
    protocol.SetMaxReadBlockSize(
        static_cast<int>(SmallerNonZero(static_cast<std::uint32_t>(protocol.GetMaxReadBlockSize()), examine)));
}

const DefaultSlaveFamily* SlaveFamily(int familyIndex)
{
    for (const DefaultSlaveFamily* family :
         {&kSlaveFamilyRQV2, &kSlaveFamilyNQV, &kSlaveFamilyRQV3, &kSlaveFamilyHQV3, &kSlaveFamilyBKY,
          &kSlaveFamilyNQV3}) {
        if (family->FamilyIndex == familyIndex)
            return family;
    }
    return nullptr;
}

std::uint32_t Long(const std::uint8_t* at)
{
    std::uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

std::uint16_t Word(const std::uint8_t* at)
{
    std::uint16_t value;
    std::memcpy(&value, at, 2);
    return value;
}

void Tolerate(CDeviceComms& comms, bool suppressHaltCheck, bool tolerateConfigHalts)
{
    if (suppressHaltCheck)
        comms.SuppressHaltCheck(true);
    else if (tolerateConfigHalts)
        comms.IgnoreConfigHaltReasons();
    comms.IgnoreHaltReason(PC_REQUEST);
}

} // namespace

CGEXNETConfigSender::CGEXNETConfigSender(std::uint8_t capabilities, const HardwareTypeInfo* row,
                                         const std::uint8_t* slot)
    : m_capabilities(capabilities), m_row(row), m_slot(slot)
{
}

CGEXNETConfigSender::~CGEXNETConfigSender() = default;

void CGEXNETConfigSender::ReportFailure(const char* operation, const std::exception& e, CDeviceComms* comms)
{
    CHaltLocnCommsExceptionHandler handler(nullptr, operation, 0);
    handler.HandleForDevice(e, comms);
}

bool CGEXNETConfigSender::MatchesDevice(const CDeviceDiscoveryMessage& message) const
{
    return m_row && m_slot && message.GetDeviceType() == GetEffectiveDeviceCode(m_row->DeviceCode)
        && message.GetSerialNumber() == ReadSlotFields(m_slot).serialNumber;
}

void CGEXNETConfigSender::SetDiscoveryMessage(std::unique_ptr<CDeviceDiscoveryMessage> message)
{
    m_discovery = std::move(message);
    SetState(kIdentified, m_discovery && m_discovery->GetRequestId() != 0 && m_discovery->GetResponseId() != 0);
}

std::unique_ptr<CGatewayToCANCommsProtocol>
CGEXNETConfigSender::ConnectCanGateway(IGatewayDriver* driver, std::uint16_t requestId, std::uint16_t responseId,
                                       std::uint8_t canBus, std::uint8_t commsVersion, std::uint8_t deviceType,
                                       std::uint16_t serialNumber, bool usbRoute, bool rebase)
{
    if (!driver)
        return nullptr;
    CDeviceLocation location;
    location.requestId = static_cast<std::int16_t>(requestId);
    location.responseId = static_cast<std::int16_t>(responseId);
    location.serialNumber = serialNumber;
    auto protocol = std::make_unique<CGatewayToCANCommsProtocol>(driver, std::vector<CDeviceLocation>{location},
                                                                 canBus, commsVersion, 0);
    if (rebase)
        protocol->SetRebaseDeviceType(deviceType);
    protocol->OpenWithHandleReset(IsCommsQuiet(), usbRoute ? 2 : 0, 0);
    return protocol;
}

std::unique_ptr<CGatewayToCANCommsProtocol>
CGEXNETConfigSender::OpenGatewayToCAN(std::uint16_t requestId, std::uint16_t responseId, std::uint8_t canBus,
                                      std::uint8_t commsVersion, std::uint8_t deviceType,
                                      std::uint16_t serialNumber, int maxWriteBlock, bool rebase)
{
    const CDeviceConnectionInfo* connection = GetDeviceConnectionMgr().GetCurrentConnection();
    const auto* ip = dynamic_cast<const CIPDeviceConnectionInfo*>(connection);
    const auto* can = dynamic_cast<const CCANDeviceConnectionInfo*>(connection);
    const int type = connection ? connection->GetType() : -1;
    std::unique_ptr<CGatewayToCANCommsProtocol> protocol;
    IGatewayDriver* driver = nullptr;
    bool usbRoute = false;
    if (type == CONNECTION_TYPE_IP && ip) {
        CIPDiscoverySettings settings;
        BuildDeviceServiceTypes(*ip, false, settings);
        driver = new CGatewayDriver_WinSock(settings);
    } else if ((type == CONNECTION_TYPE_CAN || type == CONNECTION_TYPE_USB) && can) {
        auto* usb = new CGatewayDriver_FT_Win32_Persist;
        usb->SetAcceptedNumbers({static_cast<int>(kUsbToCanDeviceNumber)});
        driver = usb;
        usbRoute = true;
    } else if (type != CONNECTION_TYPE_CAN && type != CONNECTION_TYPE_USB) {
        throw CCommsException(0, 1, "No connection type or invalid connection type is active.");
    }
    if (driver) {
        bool opened = false;
        try {
            opened = driver->Open();
        } catch (...) {
            CloseAndReleaseDriver(driver);
            throw;
        }
        if (opened)
            protocol = ConnectCanGateway(driver, requestId, responseId, canBus, commsVersion, deviceType,
                                         serialNumber, usbRoute, rebase);
        else
            CloseAndReleaseDriver(driver);
    }
    if (!protocol)
        throw CCommsException(0, 1, "Failed to get a CAN connection to the GEXNET device.");
    protocol->SetMaxOutstanding(usbRoute ? 2 : 1);
    protocol->SetMaxWriteBlockSize(std::min(maxWriteBlock, 1024));
    protocol->SetMaxReadBlockSize(1024);
    if (!usbRoute && serialNumber != 0)
        NarrowToPublishedLimits(*protocol, serialNumber, maxWriteBlock);
    protocol->SetFlags(GW_TRAIT_CLOSE_HANDLE_ON_RESET);
    return protocol;
}

std::unique_ptr<CGatewayToCANCommsProtocol> CGEXNETConfigSender::ConnectGateway(bool keepAddress)
{
    if (!m_row || !m_discovery)
        return nullptr;
    const bool rebase = !keepAddress || (m_capabilities & kSlaveAlwaysRebased);
    const CDeviceDiscoveryMessage& d = *m_discovery;
    return OpenGatewayToCAN(d.GetRequestId(), d.GetResponseId(), d.GetCanBus(), d.GetCommsVersion(),
                            d.GetDeviceType(), d.GetSerialNumber(), m_row->TransferSize, rebase);
}

bool CGEXNETConfigSender::HaltDevice()
{
    SetState(kHalted, false);
    std::unique_ptr<CDeviceComms> comms;
    try {
        comms = CreateDeviceComms(false, false, true);
        if (!comms)
            return false;
        comms->SetHaltCommand();
        SetState(kHalted, true);
    } catch (const CCommsException& e) {
        ReportFailure("Halt Device", e, comms.get());
    }
    return IsHalted();
}

bool CGEXNETConfigSender::UnHaltDevice()
{
    std::unique_ptr<CDeviceComms> comms;
    try {
        comms = CreateDeviceComms(false, false, false);
        if (!comms)
            return false;
        comms->ClearHaltCommand();
        if (RetryGetCopyRight(*comms)) {
            SetState(kHalted, false);
            return true;
        }
    } catch (const CCommsException& e) {
        ReportFailure("Reset Device", e, comms.get());
    }
    return false;
}

bool CGEXNETConfigSender::Send(std::vector<std::uint8_t>* block)
{
    if (block)
        block->clear();
    if (!m_slot)
        return false;
    UpdateProgress(m_progress, [this](IProgress& p) {
        p.SetTitle("Send Configuration");
        p.Reset();
        p.BeginStage(10, 2);
        p.SetOperation("Connecting to " + m_name);
    });
    std::unique_ptr<CDeviceComms> comms;
    try {
        comms = CreateDeviceComms(false, false, true);
        if (!comms)
            return false;
        UpdateProgress(m_progress, [](IProgress& p) {
            p.StageStep(1);
            p.SetOperation("Getting Copyright");
        });
        const std::string loader = comms->GetLoaderName();
        if (comms->GetCopyrightText().find(loader) != std::string::npos)
            throw EAbort("The firmware for the device " + m_name + " is incorrect");
        UpdateProgress(m_progress, [](IProgress& p) { p.StageStep(2); });
        const bool written = WriteConfiguration(*comms, m_progress, block);
        UpdateProgress(m_progress, [](IProgress& p) {
            p.Finish();
            p.SetOperation("OK");
        });
        return written;
    } catch (const CCommsException& e) {
        ReportFailure("Send Configuration", e, comms.get());
    }
    return false;
}

void CGEXNETConfigSender::Read_GEXNET_SIZES(CDeviceComms& comms, std::uint8_t* header)
{
    std::fill_n(header, kGexnetConfigFormatSize, 0);
    comms.ReadSwapped(header, static_cast<int>(kGexnetConfigFormatSize), m_row->Identifiers[0], 0);
}

void CGEXNETConfigSender::WriteArea(CDeviceComms& comms, IProgress* progress, int area, std::uint32_t eraseLength,
                                    const std::vector<std::uint8_t>& bytes)
{
    const int size = static_cast<int>(bytes.size());
    UpdateProgress(progress, [](IProgress& p) {
        p.BeginStage(40, 1);
        p.SetOperation("Erasing Config Block");
    });
    comms.EraseFlash(area, 0, static_cast<int>(eraseLength));
    UpdateProgress(progress, [size](IProgress& p) {
        p.SetOperation("Erase Config Block OK");
        p.StageStep(1);
        p.BeginStage(60, size);
        p.SetOperation("Writing Configuration");
    });
    comms.WriteSwapped(bytes.data(), size, area, 0, progress ? StageStepCallback : nullptr, progress);
    UpdateProgress(progress, [size](IProgress& p) {
        p.BeginStage(75, size);
        p.SetOperation("Verifying Configuration");
    });
    comms.VerifySwapped(bytes.data(), size, area, 0, progress ? StageStepCallback : nullptr, progress);
    UpdateProgress(progress, [](IProgress& p) { p.SetOperation("Verify OK"); });
}

bool CGEXNETConfigSender::WriteConfiguration(CDeviceComms& comms, IProgress* progress,
                                             std::vector<std::uint8_t>* block)
{
    if (!m_slot || !m_row)
        return false;
    std::uint8_t header[kGexnetConfigFormatSize];
    Read_GEXNET_SIZES(comms, header);
    const GexnetConfigFormat format = ReadGexnetConfigFormat(std::span<const std::uint8_t, 16>(header, 16));
    std::vector<std::uint8_t> built;
    if (!BuildGexnetConfigBlob(m_row, &format, std::span<const std::uint8_t>(m_slot, slave_block::kSlotBytes),
                               &built))
        return false;
    WriteArea(comms, progress, m_row->Identifiers[1], format.MaxSize, built);
    if (block)
        *block = std::move(built);
    UpdateProgress(progress, [](IProgress& p) {
        p.SetOperation("Done");
        p.Finish();
    });
    return true;
}

CLocalSlaveConfigSender::CLocalSlaveConfigSender(const HardwareTypeInfo* row, const std::uint8_t* slot)
    : CGEXNETConfigSender(kSlaveLocal, row, slot)
{
}

std::unique_ptr<CDeviceComms> CLocalSlaveConfigSender::CreateDeviceComms(bool, bool, bool tolerateConfigHalts)
{
    auto comms = std::make_unique<CDashComms>(kDashCommsInteractive, nullptr, std::set<eHALT_REASON>{});
    if (tolerateConfigHalts)
        comms->IgnoreConfigHaltReasons();
    comms->IgnoreHaltReason(PC_REQUEST);
    return comms;
}

CRemoteSlaveConfigSender::CRemoteSlaveConfigSender(std::uint8_t capabilities, SlaveLoaderKind loader,
                                                   const HardwareTypeInfo* row, const std::uint8_t* slot)
    : CGEXNETConfigSender(static_cast<std::uint8_t>(capabilities | kSlaveViaGateway), row, slot)
    , m_loaderKind(loader)
{
}

CRemoteSlaveConfigSender::~CRemoteSlaveConfigSender() = default;

CGEXNETGEXConfigSender::CGEXNETGEXConfigSender(const HardwareTypeInfo* row, const std::uint8_t* slot)
    : CRemoteSlaveConfigSender(kSlaveFirmwareUpdatable | kSlaveAlwaysRebased, SlaveLoaderKind::GEX, row, slot)
{
}

std::unique_ptr<CDeviceComms> CGEXNETGEXConfigSender::CreateDeviceComms(bool keepAddress, bool suppressHaltCheck,
                                                                        bool tolerateConfigHalts)
{
    auto transport = ConnectGateway(keepAddress);
    if (!transport)
        return nullptr;
    auto comms = std::make_unique<CGEXComms>(std::move(transport));
    comms->SetDeviceName(GetName());
    Tolerate(*comms, suppressHaltCheck, tolerateConfigHalts);
    return comms;
}

CGEXNETZGEXConfigSender::CGEXNETZGEXConfigSender(const HardwareTypeInfo* row, const std::uint8_t* slot)
    : CRemoteSlaveConfigSender(kSlaveFirmwareUpdatable | kSlaveAlwaysRebased, SlaveLoaderKind::ZGEX, row, slot)
{
}

std::unique_ptr<CDeviceComms> CGEXNETZGEXConfigSender::CreateDeviceComms(bool keepAddress, bool suppressHaltCheck,
                                                                         bool tolerateConfigHalts)
{
    auto transport = ConnectGateway(keepAddress);
    if (!transport)
        return nullptr;
    auto comms = std::make_unique<CZGEXComms>(std::move(transport));
    comms->SetDeviceName(GetName());
    Tolerate(*comms, suppressHaltCheck, tolerateConfigHalts);
    return comms;
}

CGEXNETxQVConfigSender::CGEXNETxQVConfigSender(int familyIndex, SlaveLoaderKind loader, const HardwareTypeInfo* row,
                                               const std::uint8_t* slot)
    : CRemoteSlaveConfigSender(kSlaveFirmwareUpdatable | kSlaveProbedAtFixedAddress, loader, row, slot)
    , m_familyIndex(familyIndex)
{
}

std::unique_ptr<CDashComms>
CGEXNETxQVConfigSender::MakeDashComms(std::unique_ptr<CGatewayToCANCommsProtocol> transport, bool suppressHaltCheck,
                                      bool tolerateConfigHalts, int familyIndex)
{
    CGatewayToCANCommsProtocol* gateway = transport.get();
    auto comms = std::make_unique<CDashComms>(std::move(transport), 0, GetDeviceFamilyInfo(familyIndex),
                                              std::set<eHALT_REASON>{});
    Tolerate(*comms, suppressHaltCheck, tolerateConfigHalts);
    // The halt command's clearing must reach the gateway's reset handling.
    gateway->ClearFlags(GW_TRAIT_KEEP_HANDLE);
    return comms;
}

std::unique_ptr<CDeviceComms> CGEXNETxQVConfigSender::CreateDeviceComms(bool keepAddress, bool suppressHaltCheck,
                                                                        bool tolerateConfigHalts)
{
    auto transport = ConnectGateway(keepAddress);
    if (!transport)
        return nullptr;
    CGatewayToCANCommsProtocol* gateway = transport.get();
    auto comms = MakeDashComms(std::move(transport), suppressHaltCheck, tolerateConfigHalts, m_familyIndex);
    AdjustTransport(*gateway);
    comms->SetDeviceName(GetName());
    return comms;
}

void CGEXNETxQV3ConfigSender::AdjustTransport(CGatewayToCANCommsProtocol& transport)
{
    transport.SetFlags(kRestartThroughCommandWord);
    transport.SetFlags(GW_TRAIT_KEEP_HANDLE);
}

bool CGEXNETxQVConfigSender::BuildDeviceImage(std::uint32_t serialNumber, std::vector<std::uint8_t>& image)
{
    const DefaultSlaveFamily* family = SlaveFamily(m_familyIndex);
    return family && MakeDefaultSlaveConfig(*family, serialNumber, &image) && !image.empty();
}

bool CGEXNETxQVConfigSender::WriteConfiguration(CDeviceComms& comms, IProgress* progress,
                                                std::vector<std::uint8_t>* block)
{
    {
        CProgressNestedSection first(0, 50, progress);
        if (!CGEXNETConfigSender::WriteConfiguration(comms, progress ? &first : nullptr, block))
            return false;
    }
    CProgressNestedSection second(51, 100, progress);
    return WriteDeviceImage(comms, progress ? &second : nullptr);
}

bool CGEXNETxQVConfigSender::WriteDeviceImage(CDeviceComms& comms, IProgress* progress)
{
    std::vector<std::uint8_t> image;
    if (!BuildDeviceImage(comms.GetSerialNumber(), image) || image.size() < 8)
        return false;
    std::set<eHALT_REASON> configReasons;
    BuildConfigHaltReasons(configReasons);
    bool write = true;
    if (!configReasons.count(static_cast<eHALT_REASON>(comms.GetHaltReason()))) {
        std::uint8_t crc[4] = {};
        std::uint8_t version[2] = {};
        comms.ReadSwapped(crc, 4, kConfigurationArea, 0);
        comms.ReadSwapped(version, 2, kConfigurationArea, 4);
        write = Long(crc) != Long(image.data()) || Word(version) != Word(image.data() + 4);
    }
    if (write) {
        const DeviceFamilyInfo* family = GetDeviceFamilyInfo(m_familyIndex);
        const std::uint32_t areaSize = family ? family->ConfigAreaSize : static_cast<std::uint32_t>(image.size());
        WriteArea(comms, progress, kConfigurationArea, areaSize, image);
    }
    UpdateProgress(progress, [](IProgress& p) {
        p.SetOperation("Done");
        p.Finish();
    });
    return true;
}

CGEXNETRQV2ConfigSender::CGEXNETRQV2ConfigSender(const HardwareTypeInfo* row, const std::uint8_t* slot)
    : CGEXNETxQVConfigSender(0, SlaveLoaderKind::RQV2, row, slot)
{
}

CGEXNETNQVConfigSender::CGEXNETNQVConfigSender(const HardwareTypeInfo* row, const std::uint8_t* slot)
    : CGEXNETxQVConfigSender(1, SlaveLoaderKind::NQV, row, slot)
{
}

CGEXNETRQV3ConfigSender::CGEXNETRQV3ConfigSender(const HardwareTypeInfo* row, const std::uint8_t* slot,
                                                 SlaveLoaderKind loader)
    : CGEXNETxQV3ConfigSender(3, loader, row, slot)
{
}

CGEXNETHQV3ConfigSender::CGEXNETHQV3ConfigSender(const HardwareTypeInfo* row, const std::uint8_t* slot)
    : CGEXNETxQV3ConfigSender(4, SlaveLoaderKind::HQV3, row, slot)
{
}

CGEXNETBKYConfigSender::CGEXNETBKYConfigSender(const HardwareTypeInfo* row, const std::uint8_t* slot)
    : CGEXNETxQV3ConfigSender(5, SlaveLoaderKind::BKY, row, slot)
{
}

CGEXNETNQV3ConfigSender::CGEXNETNQV3ConfigSender(const HardwareTypeInfo* row, const std::uint8_t* slot,
                                                 SlaveLoaderKind loader)
    : CGEXNETxQV3ConfigSender(6, loader, row, slot)
{
}

std::unique_ptr<CGEXNETConfigSender> CreateSlaveConfigSender(const std::uint8_t* slot)
{
    if (!slot)
        return nullptr;
    const SlaveSlotInfo info = ReadSlotFields(slot);
    const HardwareTypeInfo* row = GetHardwareInfo(static_cast<std::int16_t>(info.hardwareType));
    if (info.hardwareType > 10 || !row)
        return nullptr;
    if (info.canBus == slave_block::kLocalSlave)
        return std::make_unique<CLocalSlaveConfigSender>(row, slot);
    switch (row->Type) {
    case 0:
        return std::make_unique<CGEXNETRQV2ConfigSender>(row, slot);
    case 1:
        return std::make_unique<CGEXNETGEXConfigSender>(row, slot);
    case 2:
        return std::make_unique<CGEXNETNQVConfigSender>(row, slot);
    case 3:
        if (GetEffectiveDeviceCode(row->DeviceCode) == 35)
            return std::make_unique<CGEXNETR480ConfigSender>(row, slot);
        return std::make_unique<CGEXNETRQV3ConfigSender>(row, slot);
    case 7:
        return std::make_unique<CGEXNETZGEXConfigSender>(row, slot);
    case 8:
        return std::make_unique<CGEXNETHQV3ConfigSender>(row, slot);
    case 9:
        return std::make_unique<CGEXNETBKYConfigSender>(row, slot);
    case 10:
        if (GetEffectiveDeviceCode(row->DeviceCode) == 34)
            return std::make_unique<CGEXNETR420ConfigSender>(row, slot);
        return std::make_unique<CGEXNETNQV3ConfigSender>(row, slot);
    default:
        return nullptr;
    }
}

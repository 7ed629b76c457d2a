// The slaves' firmware against the files that come with the program, and
// its update through the slaves' loaders.

#include "comms/commsexception.h"
#include "comms/connection_manager.h"
#include "comms/connection_records.h"
#include "comms/device_comms.h"
#include "comms/device_discovery.h"
#include "device/gexnet_config_blob.h"
#include "device/kvr/dev_wft.h"
#include "foundation/device_family.h"
#include "foundation/file_utils.h"
#include "foundation/progress.h"
#include "workflow/slave_config_senders.h"
#include "workflow/slave_records.h"
#include "workflow/transfer_support.h"
#include "workflow/version_compare.h"

#include <QFileInfo>

#include <span>

namespace {

constexpr std::uint32_t kInvalidMemoryBase = 0xE0000101u;
constexpr int kControlArea = 6;
constexpr int kReconnectAttempts = 5;

void Operation(IProgress* progress, const std::string& text)
{
    UpdateProgress(progress, [&text](IProgress& p) { p.SetOperation(text); });
}

void WriteUpdateCommand(CDeviceComms& comms, std::uint16_t value)
{
    comms.WriteSwapped(reinterpret_cast<const std::uint8_t*>(&value), 2, kControlArea, kDisplayModuleUpdateWord);
}

} // namespace

bool CGEXNETConfigSender::CheckUpgradeRequired(CDeviceComms& comms)
{
    const CDeviceDiscoveryMessage* discovery = GetDiscoveryMessage();
    if (!discovery || discovery->GetCommsVersion() == 0)
        return true;
    std::uint8_t header[kGexnetConfigFormatSize];
    try {
        Read_GEXNET_SIZES(comms, header);
    } catch (const CANException& e) {
        // The slave sits in its loader.
        if (static_cast<std::uint32_t>(e.Code()) == kInvalidMemoryBase)
            return true;
        throw;
    }
    const GexnetConfigFormat format = ReadGexnetConfigFormat(std::span<const std::uint8_t, 16>(header, 16));
    return format.DescriptorSize != 16 || format.Version / 10 != 12;
}

bool CGEXNETxQVConfigSender::CheckUpgradeRequired(CDeviceComms& comms)
{
    if (CGEXNETConfigSender::CheckUpgradeRequired(comms))
        return true;
    const DeviceFamilyInfo* family = GetDeviceFamilyInfo(GetFamilyIndex());
    return family && comms.GetConfigVersion() / 10 != family->ConfigVersion;
}

ISlaveFirmwareLoader& CRemoteSlaveConfigSender::Loader()
{
    if (!m_loader)
        m_loader = GetSlaveFirmwareServices().makeLoader(m_loaderKind);
    if (!m_loader)
        throw Exception("There is no firmware loader for the device " + GetName() + ".");
    return *m_loader;
}

std::string CRemoteSlaveConfigSender::GetFirmwareFilePath()
{
    return AppendPathName(GetApplicationDirectory(), Loader().GetFileName());
}

int CRemoteSlaveConfigSender::GetFirmwareState()
{
    Operation(GetProgress(), "Checking firmware in " + GetName() + "...");
    std::unique_ptr<CDeviceComms> comms;
    try {
        comms = CreateDeviceComms(true, true, true);
        if (!comms)
            return kStateUnknown;
        if (CheckUpgradeRequired(*comms))
            return kUpdateRequired;
        return CheckUpgradeRecommended(*comms);
    } catch (const CCommsException& e) {
        // A comms-version-0 slave that would have to be moved.
        if (e.Kind() == 2 && e.Code() == 1)
            return kUpdateRequired;
        this->ReportFailure("Check Device firmware", e, comms.get());
    }
    return kStateUnknown;
}

int CRemoteSlaveConfigSender::CheckUpgradeRecommended(CDeviceComms& comms)
{
    std::string running;
    if (!Loader().FindInText(comms.GetCopyrightText(), running))
        return kFirmwareAcceptable;
    std::string supplied;
    if (!Loader().FindInFile(GetFirmwareFilePath(), supplied))
        return kFirmwareAcceptable;
    const int order = CompareVersionTexts(running, supplied);
    if (order < 0)
        return kOlderThanFile;
    return order > 0 ? kNewerThanFile : kFirmwareAcceptable;
}

int CRemoteSlaveConfigSender::UpgradeDeviceFirmware(std::string* reason)
{
    Operation(GetProgress(), "Updating firmware in " + GetName() + "...");
    std::unique_ptr<CDeviceComms> comms;
    try {
        comms = CreateDeviceComms(true, true, true);
        if (!comms)
            return kNotReached;
        // The slave restarts and has to be found again.
        SetDiscoveryMessage(nullptr);
        const int result = Loader().Program(GetFirmwareFilePath(), *comms, 1, GetProgress(), 2000);
        if (result == 0)
            return kUpdated;
        if (reason)
            *reason = Loader().ResultText(result);
        return kLoaderFailed;
    } catch (const CCommsException& e) {
        this->ReportFailure("Update Device", e, comms.get());
    }
    return kCommsFailureReported;
}

void CGEXNETxQV3ConfigSender::RefreshDiscovery()
{
    if (GetDiscoveryMessage())
        return;
    const CDeviceConnectionInfo* connection = GetDeviceConnectionMgr().GetCurrentConnection();
    bool useNetwork = true;
    if (connection) {
        const int type = connection->GetType();
        if (type == CONNECTION_TYPE_CAN || type == CONNECTION_TYPE_USB)
            useNetwork = false;
        else if (type == CONNECTION_TYPE_IP)
            useNetwork = dynamic_cast<const CIPDeviceConnectionInfo*>(connection) != nullptr;
    }
    try {
        CDeviceDiscoveryMessage* found = nullptr;
        DiscoverDevices(GetPeripheralSearchId(), useNetwork, connection, &found, true);
        const DiscoveryChain chain(found);
        const std::int16_t bus = ReadSlotFields(GetSlot()).canBus;
        for (const auto* record = found; record; record = record->GetNext()) {
            if (MatchesDevice(*record) && record->GetCanBus() == bus) {
                SetDiscoveryMessage(std::make_unique<CDeviceDiscoveryMessage>(*record));
                break;
            }
        }
    } catch (const CCommsException&) {
        // Left without a message: the caller tries again or gives up.
    }
}

template <typename Base>
int CDmFirmwareUpgraderT<Base>::GetFirmwareState()
{
    const int state = Base::GetFirmwareState();
    if (state != IFirmwareUpgrader::kFirmwareAcceptable && state != IFirmwareUpgrader::kStateUnknown)
        return state;
    try {
        auto loader = GetSlaveFirmwareServices().makeDisplayModuleLoader(m_displayModuleCode);
        std::uint16_t running = 0;
        if (!loader || !loader->ReadModuleVersion(running))
            return state;
        const std::uint16_t supplied = loader->GetSuppliedVersion();
        if (running < supplied)
            return IFirmwareUpgrader::kOlderThanFile;
        if (running > supplied)
            return IFirmwareUpgrader::kNewerThanFile;
        return state;
    } catch (...) {
        return IFirmwareUpgrader::kStateUnknown;
    }
}

template <typename Base>
int CDmFirmwareUpgraderT<Base>::UpgradeDeviceFirmware(std::string* reason)
{
    int result = Base::UpgradeDeviceFirmware(reason);
    if (result != IFirmwareUpgrader::kUpdated)
        return result;
    std::unique_ptr<CDeviceComms> comms;
    try {
        for (int attempt = 0; attempt < kReconnectAttempts && !comms; ++attempt) {
            this->RefreshDiscovery();
            comms = this->CreateDeviceComms(true, true, true);
        }
        if (!comms)
            throw CCommsException(0, 1, "Can't connect to device after firmware upgrade");
        WriteUpdateCommand(*comms, kDisplayModuleUpdateCommand);
        bool keep = true;
        if (!GetSlaveFirmwareServices().askUpdateOptions(keep))
            keep = true;
        auto loader = GetSlaveFirmwareServices().makeDisplayModuleLoader(m_displayModuleCode);
        const std::string path = AppendPathName(GetApplicationDirectory(), loader->GetFirmwareFileName());
        if (!QFileInfo::exists(QString::fromStdString(path))) {
            if (reason)
                *reason = "File " + path + " doesn't exist";
            result = IFirmwareUpgrader::kLoaderFailed;
        } else if (!loader->Upload(path, this->GetProgress(), keep)) {
            if (reason)
                *reason = loader->GetVersionText();
            result = IFirmwareUpgrader::kLoaderFailed;
        }
        WriteUpdateCommand(*comms, 0);
    } catch (const CCommsException& e) {
        this->ReportFailure("Update Device", e, comms.get());
        result = IFirmwareUpgrader::kCommsFailureReported;
    }
    return result;
}

template class CDmFirmwareUpgraderT<CGEXNETRQV3ConfigSender>;
template class CDmFirmwareUpgraderT<CGEXNETNQV3ConfigSender>;

#include "display/display_module_loader.h"

#include "comms/command_words.h"
#include "comms/comms_messages.h"
#include "comms/commsexception.h"
#include "comms/connection_manager.h"
#include "comms/connection_records.h"
#include "comms/dash_comms_exception_handler.h"
#include "comms/passive_can_discovery.h"
#include "comms/peripheral_comms.h"
#include "comms/device_comms.h"
#include "display/display_module_package.h"
#include "display/display_module_scripts.h"
#include "firmware/firmware_waits.h"
#include "foundation/file_open.h"
#include "foundation/file_utils.h"
#include "foundation/progress.h"
#include "platform/exception.h"
#include "foundation/prompt.h"
#include "comms/gateway_to_can_comms_protocol.h"
#include "workflow/slave_config_senders.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <climits>
#include <istream>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int kEraseLength = 1024;
constexpr int kBlockSize = 1024;
constexpr int kStepMs = 500;
constexpr int kPollMs = 100;
constexpr int kSectionPauseMs = 200;
constexpr int kBusyRetryMs = 2000;
constexpr int kBusyTries = 16;
constexpr int kRetryLimit = 4;
// The CAN buses listened on, in turn, for the module's announcement.
constexpr int kCanBuses = 2;
constexpr const char* kOperation = "Update Firmware (2 of 2)";
constexpr const char* kNoConnection = "No connection type or invalid connection type is active.";

// The installation wait measures itself by the time its pauses move.
std::int64_t Now()
{
    return GetFirmwareWaits().Ticks();
}

void Pause(int milliseconds)
{
    GetFirmwareWaits().Sleep(milliseconds);
}

// A stage with its operation text, ending at end after steps steps.
void BeginStage(IProgress* progress, const std::string& text, int end, int steps)
{
    if (!progress)
        return;
    progress->BeginUpdate();
    progress->SetOperation(text);
    progress->BeginStage(end, steps);
    progress->EndUpdate();
}

void Step(IProgress* progress, int step)
{
    if (!progress)
        return;
    progress->BeginUpdate();
    progress->StageStep(step);
    progress->EndUpdate();
}

std::uint32_t BigEndian32(const std::uint8_t* bytes)
{
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8)
           | bytes[3];
}

} // namespace

DisplayModuleEstimates EstimateDisplayModuleUpdate(std::int64_t packageSize)
{
    const std::int64_t size = packageSize < 0 ? 0 : packageSize;
    DisplayModuleEstimates estimates;
    const std::int64_t upload = size / 60;
    const std::int64_t installation = size / 100 + 2000;
    const std::int64_t timeout = (3 * installation + 1) / 2;
    // Beyond INT_MAX ms the package could not be stored anyway.
    estimates.upload = static_cast<int>(std::min<std::int64_t>(upload, INT_MAX));
    estimates.installation = static_cast<int>(std::min<std::int64_t>(installation, INT_MAX / 2));
    estimates.timeout = static_cast<int>(std::min<std::int64_t>(timeout, INT_MAX));
    return estimates;
}

CDisplayModuleFirmwareLoader::CDisplayModuleFirmwareLoader(std::uint8_t deviceType, int serialNumber)
    : m_deviceType(deviceType), m_serialNumber(serialNumber)
{
}

CDisplayModuleFirmwareLoader::~CDisplayModuleFirmwareLoader() = default;

std::string CDisplayModuleFirmwareLoader::GetFirmwareFileName()
{
    return "dm.bin";
}

std::uint16_t CDisplayModuleFirmwareLoader::GetAvailableVersion()
{
    const std::string file = AppendPathName(GetApplicationDirectory(), GetFirmwareFileName());
    if (!QFileInfo::exists(QString::fromStdString(file)))
        return 0;
    std::string digits;
    for (const char c : GetDisplayModuleVersion()) {
        if (c != '.')
            digits += c;
    }
    if (digits.empty() || digits.size() > 5)
        return 0;
    unsigned value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value > 0xFFFF ? 0 : static_cast<std::uint16_t>(value);
}

bool CDisplayModuleFirmwareLoader::ReadFirmwareVersion(std::uint16_t& version)
{
    version = 0;
    // Only a module that passed the identity check tells its version.
    if (!m_comms || !m_verified)
        Connect(true);
    if (!m_comms || !m_verified)
        return false;
    try {
        std::uint8_t bytes[2] = {};
        if (m_comms->Read(bytes, 2, DisplayModuleArea::FirmwareVersion, 0) != 2)
            return false;
        version = static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
        return true;
    } catch (const CCommsException&) {
        return false;
    }
}

bool CDisplayModuleFirmwareLoader::Connect(bool quiet)
{
    m_verified = false;
    const CDeviceConnectionInfo* connection = GetDeviceConnectionMgr().GetCurrentConnection();
    const int type = connection ? connection->GetType() : -1;
    const bool useIp = type == CONNECTION_TYPE_IP && dynamic_cast<const CIPDeviceConnectionInfo*>(connection);
    if (!useIp && type != CONNECTION_TYPE_CAN && type != CONNECTION_TYPE_USB && !quiet) {
        // Told once; the search goes on as for CAN.
        ShowCommsErrorMessage(QString::fromLatin1(kNoConnection), QString::fromLatin1(kOperation),
                              MB_OK | MB_ICONERROR);
    }
    CPWCommsExceptionHandler handler(kOperation, kRetryLimit);
    CDeviceDiscoveryMessage announcement;
    int tries = 0;
    for (;;) {
        m_comms.reset();
        try {
            ++tries;
            announcement = CDeviceDiscoveryMessage();
            bool heard = false;
            for (int bus = 0; bus < kCanBuses && !heard; ++bus)
                heard = DiscoverCanDevicesPassively(m_deviceType, static_cast<std::uint8_t>(bus), useIp, connection,
                                                    announcement);
            // Nobody announced the module: nothing to connect to.
            if (!heard)
                return false;
            auto transport = CGEXNETConfigSender::OpenGatewayToCAN(
                announcement.GetRequestId(), announcement.GetResponseId(), announcement.GetCanBus(),
                announcement.GetCommsVersion(), announcement.GetDeviceType(), announcement.GetSerialNumber(),
                kBlockSize, m_deviceType != 0 && m_serialNumber != 0);
            if (!transport)
                return false;
            m_comms = std::make_unique<CDisplayModuleComms>(std::move(transport));
            m_comms->SuppressHaltCheck(true);
            break;
        } catch (const CCommsException& e) {
            m_comms.reset();
            if (e.Kind() == 0 && e.Code() == 5) {
                if (tries >= kBusyTries)
                    return false;
                Pause(kBusyRetryMs);
                continue;
            }
            if (quiet || !handler.Handle(e))
                return false;
        }
    }
    try {
        std::uint8_t id[4] = {};
        std::uint8_t serial[4] = {};
        if (m_comms->Read(id, 4, DisplayModuleArea::DeviceId, 0) != 4
            || m_comms->Read(serial, 4, DisplayModuleArea::SerialId, 0) != 4)
            return false;
        m_verified = (BigEndian32(id) >> 24) == m_deviceType
                     && (BigEndian32(serial) >> 1) == announcement.GetSerialNumber();
        return m_verified;
    } catch (const CCommsException&) {
        return false;
    }
}

bool CDisplayModuleFirmwareLoader::RunScript(const std::string& text)
{
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("kvrdmXXXXXX.sh")));
    if (!file.open())
        return false;
    const auto length = static_cast<qint64>(text.size());
    if (file.write(text.data(), length) != length || !file.flush())
        return false;
    if (!m_comms)
        return false;
    try {
        return m_comms->EraseFlash(DisplayModuleArea::Script, 0, kEraseLength) != 0
               && UploadFile(file.fileName().toStdString(), DisplayModuleArea::Script)
               && WriteCommandWord(DisplayModuleControl::RunScript, DisplayModuleArea::Command);
    } catch (const CCommsException&) {
        return false;
    }
}

bool CDisplayModuleFirmwareLoader::UploadFile(const std::string& path, int area)
{
    if (!m_comms)
        return false;
    // Only a regular file no larger than a package: a pipe or a device of
    // the name would hold or fill the program.
    std::unique_ptr<std::istream> file;
    try {
        file = OpenFileForRead(path);
    } catch (const Exception&) {
        return false;
    }
    file->seekg(0, std::ios::end);
    const std::streamoff size = file->tellg();
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxDisplayModulePackageBytes)
        return false;
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    file->seekg(0);
    if (!file->read(reinterpret_cast<char*>(data.data()), size))
        return false;
    const int length = static_cast<int>(data.size());
    return m_comms->Write(data.data(), length, area, 0) == length;
}

bool CDisplayModuleFirmwareLoader::UploadFirmware(const std::string& path)
{
    try {
        return m_comms && m_comms->EraseFlash(DisplayModuleArea::Package, 0, kEraseLength) != 0
               && UploadFile(path, DisplayModuleArea::Package);
    } catch (...) {
        return false;
    }
}

bool CDisplayModuleFirmwareLoader::WriteCommandWord(std::uint16_t word, int area)
{
    if (!m_comms)
        return false;
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word & 0xFF)};
    return m_comms->Write(bytes, 2, area, DisplayModuleControl::CommandOffset) == 2;
}

bool CDisplayModuleFirmwareLoader::WaitForInstallation(IProgress* progress, const std::string& text, int estimateMs,
                                                       int stageEnd)
{
    const std::int64_t timeout = (3 * static_cast<std::int64_t>(estimateMs) + 1) / 2;
    const int steps = static_cast<int>(timeout / kStepMs);
    BeginStage(progress, text, stageEnd, steps);
    const std::int64_t start = Now();
    int round = 0;
    while (Now() - start < timeout) {
        Pause(kStepMs);
        ++round;
        if (Now() - start > estimateMs && ((m_comms && m_verified) || Connect(true))) {
            std::uint8_t answer[2] = {};
            int read = 0;
            try {
                read = m_comms->Read(answer, 2, DisplayModuleArea::InstallResult, 0);
            } catch (const CCommsException&) {
                read = -1;
            }
            if (read == 2)
                return answer[0] == '1';
            // The module may be restarting: connect afresh next round.
            m_comms.reset();
            m_verified = false;
        }
        if (round <= steps)
            Step(progress, round);
    }
    m_errorText = "Installation failed. The display module is not responding.";
    return false;
}

bool CDisplayModuleFirmwareLoader::UploadStage(const std::string& path, IProgress* progress, int uploadMs)
{
    const int steps = uploadMs / kStepMs;
    auto thread = std::make_unique<CUploadFirmwareThread>(this, path);
    BeginStage(progress, "Updating device firmware", 40, steps);
    // The connection is the worker's until it has finished; this thread
    // only watches and keeps the progress moving.
    for (int round = 1; round < steps && !thread->IsFinished();) {
        Pause(kStepMs);
        ++round;
        Step(progress, round);
    }
    const bool result = thread->WaitForResult();
    thread.reset();
    return result;
}

bool CDisplayModuleFirmwareLoader::Upgrade(const std::string& packagePath, IProgress* progress, bool preserve)
{
    if (progress) {
        progress->BeginUpdate();
        progress->SetTitle("Updating Device Firmware");
        progress->EndUpdate();
    }
    DisplayModuleEstimates estimates;
    BeginStage(progress, "Initializing", 5, 1);
    {
        CProgressSection section(progress);
        const QFileInfo info(QString::fromStdString(packagePath));
        estimates = EstimateDisplayModuleUpdate(info.exists() ? info.size() : 0);
    }
    // The package comes from outside: nothing goes to the module unless the
    // module can unpack it.
    bool ok = IsDisplayModulePackageFile(packagePath);
    if (!ok)
        m_errorText = "Upload failed.";
    const auto stage = [&](const char* text, const char* error, int end, auto work) {
        if (!ok)
            return;
        m_errorText = error;
        BeginStage(progress, text, end, 1);
        CProgressSection section(progress);
        ok = work();
    };
    stage("Establishing communications with display module hardware", "Communications failed.", 10,
          [&] { return Connect(false); });
    stage("Initializing display module hardware", "Display module initialization failed.", 15,
          [&] { return RunScript(DisplayModulePreparationScript()); });
    if (ok) {
        m_errorText = "Upload failed.";
        ok = UploadStage(packagePath, progress, estimates.upload);
    }
    stage("Preparing for installation", "Installation preparation failed.", 45,
          [&] { return RunScript(DisplayModuleInstallationScript(preserve)); });
    if (ok) {
        m_errorText = "Installation failed.";
        m_comms.reset();
        m_verified = false;
        const bool installed =
            WaitForInstallation(progress, "Installing display module firmware", estimates.installation, 100);
        BeginStage(progress, "Restarting display", 100, 1);
        {
            CProgressSection section(progress);
        }
        if (Connect(false))
            WriteCommandWord(DisplayModuleControl::Restart, DisplayModuleArea::Command);
        BeginStage(progress, "Done", 100, 1);
        {
            CProgressSection section(progress);
        }
        return installed;
    }
    // Only a module that proved to be the one asked for hears the abort.
    if (m_comms && m_verified) {
        BeginStage(progress, "Aborting update", 100, 1);
        CProgressSection section(progress);
        RunScript(DisplayModuleAbortScript());
    }
    return false;
}

CFirmwareOperationThread::~CFirmwareOperationThread()
{
    Join();
}

void CFirmwareOperationThread::Start()
{
    m_thread = std::thread([this] {
        bool result = false;
        try {
            result = Execute();
        } catch (...) {
            result = false;
        }
        m_result.store(result);
        m_done.store(true);
    });
}

void CFirmwareOperationThread::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool CFirmwareOperationThread::WaitForResult()
{
    while (!m_done.load())
        Pause(kPollMs);
    return m_result.load();
}

CUploadFirmwareThread::CUploadFirmwareThread(CDisplayModuleFirmwareLoader* loader, std::string packagePath)
    : CFirmwareOperationThread(loader), m_packagePath(std::move(packagePath))
{
    Start();
}

CUploadFirmwareThread::~CUploadFirmwareThread()
{
    // Execute belongs to this class: the work ends before it goes.
    Join();
}

bool CUploadFirmwareThread::Execute()
{
    return Loader()->UploadFirmware(m_packagePath);
}

CProgressSection::~CProgressSection()
{
    Step(m_progress, 1);
    Pause(kSectionPauseMs);
}

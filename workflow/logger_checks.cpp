// Before a send: the configuration lies in a file, and the connected logger
// may take it (device kind, firmware, last logger sent to, details, what the
// send changes in the logger, the configuration rules).

#include "comms/commsexception.h"
#include "comms/dash_comms.h"
#include "comms/dash_comms_exception_handler.h"
#include "comms/memory_areas.h"
#include "config/config_file_layer.h"
#include "config/document/config_image.h"
#include "config/document/device_config_helper_t.h"
#include "config/document/device_config_t.h"
#include "config/file/device_config_filer.h"
#include "config/tree/function_sections.h"
#include "firmware/main_form_firmware_helper.h"
#include "foundation/file_exceptions.h"
#include "foundation/progress.h"
#include "foundation/prompt.h"
#include "foundation/registry_keys.h"
#include "foundation/string_utils.h"
#include "platform/ansi_text.h"
#include "platform/registry.h"
#include "workflow/config_sender.h"
#include "workflow/config_workflow_shell.h"
#include "workflow/config_send.h"
#include "workflow/config_open_save.h"
#include "workflow/current_configuration.h"
#include "workflow/log_status_check.h"
#include "workflow/main_form_view.h"
#include "workflow/transfer_support.h"
#include "workflow/version_compare.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using KvrDocument = CDeviceConfigT<Dev_WFT>;

constexpr unsigned kQuestionNoDefault = MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2;
constexpr eHALT_REASON kConfigCrcError = static_cast<eHALT_REASON>(4);
const QString kSendAnyway = QStringLiteral("Are you sure you want to send the new configuration ?");

// Function password kinds a send checks.
constexpr int kPasswordSend = 0;
constexpr int kPasswordEngineLog = 1;
constexpr int kPasswordDisplay = 3;
constexpr int kPasswordComms = 4;
constexpr int kPasswordDiagnosticLog = 6;

// The image blocks whose change needs the user's attention.
struct ImageBlock {
    std::int64_t offset;
    std::int64_t bytes;
};
constexpr ImageBlock kEngineLogBlock{function_sections::kEngineLogs, function_sections::kEngineLogsBytes};
constexpr ImageBlock kCommsBlock{function_sections::kComms, function_sections::kCommsBytes};
constexpr ImageBlock kDisplayBlock{function_sections::kDisplay, function_sections::kDisplayBytes};
constexpr ImageBlock kDiagnosticBlock{function_sections::kDiagnosticLogs, function_sections::kDiagnosticLogsBytes};
constexpr ImageBlock kPreservedBlock{function_sections::kPreserved, function_sections::kPreservedBytes};

bool BlockDiffers(const std::uint8_t* a, const std::uint8_t* b, ImageBlock block)
{
    return std::memcmp(a + block.offset, b + block.offset, static_cast<std::size_t>(block.bytes)) != 0;
}

// The logging setup's identity, renewed whenever the logged channels change.
constexpr std::int32_t kLoggingIdentityOffset = config_image::kLoggingOffset + 19812;
constexpr std::size_t kLoggingIdentityBytes = 16;

std::uint32_t StampedSerial(const std::uint8_t* image)
{
    const auto high = static_cast<std::uint16_t>(ReadImageInt16(image, config_image::kSerialHighOffset));
    const auto low = static_cast<std::uint16_t>(ReadImageInt16(image, config_image::kSerialLowOffset));
    return (static_cast<std::uint32_t>(high) << 16) | low;
}

std::string NameInImage(const std::uint8_t* image)
{
    const auto* name = reinterpret_cast<const char*>(image + config_image::kNameOffset);
    return std::string(name, strnlen(name, config_image::kNameBytes));
}

} // namespace

bool CConfigSend::EnsureSavedBeforeSend()
{
    QString text;
    if (!m_current.FileName.empty()) {
        if (!m_current.Modified)
            return true;
        if (!SystemConfigFileLayer().Exists(m_current.FileName) || !CConfigOpenSave::IsProtectedFile(m_current.FileName)) {
            // A failed save of a writable file does not stop the send.
            m_openSave.SaveToFile(m_current.FileName);
            return true;
        }
        text = QStringLiteral("The currently loaded configuration belongs to a file that may not be overwritten.\n")
            + QStringLiteral("Before you can send the configuration to the KVR you must save the changes to a new "
                             "file.");
    } else if (m_current.HasUnnamedConfiguration()) {
        text = QStringLiteral("The currently loaded configuration has not been saved to a file.\n")
            + QStringLiteral("The configuration must be saved before it can be sent to the KVR.");
    } else {
        return true;
    }
    if (m_current.Shell.IsQuietErrors()) {
        m_current.Shell.AddQuietMessage(text);
        return false;
    }
    PromptRequest request;
    request.Text = text;
    request.Caption = m_current.MainForm.GetCaption();
    request.Flags = MB_OKCANCEL | MB_ICONWARNING;
    request.ButtonTexts[0] = QStringLiteral("&Save");
    return GetPromptSeam().Ask(request) == IDOK && m_openSave.SaveAs();
}

bool CConfigSend::CheckConnectedDevice(IProgress* stage, CDeviceConfigSender& sender)
{
    const DeviceFamilyInfo* family = m_current.Document ? m_current.Document->GetFamilyInfo() : nullptr;
    if (family == nullptr)
        return false;
    CPWCommsExceptionHandler handler("Check Device", 4);
    CProgressNestedSection device(0, 80, stage);
    CProgressNestedSection rules(80, 100, stage);
    for (;;) {
        std::unique_ptr<CDashComms> comms;
        try {
            comms = std::make_unique<CDashComms>(kDashCommsInteractive, family, std::set<eHALT_REASON>{});
            comms->IgnoreConfigHaltReasons();
            comms->IgnoreHaltReason(PC_REQUEST);
            if (!comms->IsExpectedDeviceType())
                throw CCommsBadDeviceException();
            device.Reset();
            const bool firmwareOk = CheckFirmwareFile(&device, sender, *family, *comms);
            UpdateProgress(&device, [](IProgress& p) {
                p.BeginStage(20, 1);
                p.SetOperation("Checking serial");
            });
            std::uint32_t serial = 0;
            if (firmwareOk) {
                serial = comms->GetSerialNumber();
                const std::uint8_t* image = m_current.Document->GetConstImage();
                const std::uint32_t stamped = StampedSerial(image);
                if (ReadImageInt16(image, config_image::kSerialStoredOffset) != 0 && stamped != 0
                    && stamped != serial) {
                    const QString blanks(20, QLatin1Char(' '));
                    const int answer = m_current.Shell.ShowErrorMessageEx(
                        QStringLiteral("This configuration was previously sent to a different KVR.\n")
                            + QStringLiteral("The serial number of the KVR that this configuration was last sent to "
                                             "is :\n\n")
                            + blanks + QString::number(stamped) + QStringLiteral("\n\n")
                            + QStringLiteral("The serial number of the KVR that is currently connected is :\n\n")
                            + blanks + QString::number(serial) + QStringLiteral("\n\n")
                            + QStringLiteral("You should check that this configuration is the correct one for the "
                                             "currently connected KVR."),
                        QStringLiteral("Are you sure you want to send this configuration ?"),
                        QStringLiteral("Serial Number Mismatch"), kQuestionNoDefault, IDYES);
                    if (answer != IDYES)
                        return false;
                }
            }
            device.StageStep(1);
            bool ok = firmwareOk && CheckDetails(&device, serial);
            UpdateProgress(&device, [](IProgress& p) {
                p.BeginStage(40, 1);
                p.SetOperation("Checking for valid connectivity");
            });
            device.StageStep(1);
            ok = ok && ConfirmSendChanges(&device, *family, serial, sender, *comms);
            ok = ok && CheckBeforeSend(&rules, comms.get());
            UpdateProgress(&rules, [](IProgress& p) {
                p.SetOperation("Configuration Check complete");
                p.Finish();
            });
            return ok;
        } catch (const CCommsException& e) {
            if (!handler.HandleForDevice(e, comms.get()))
                return false;
        }
    }
}

bool CConfigSend::CheckFirmwareFile(IProgress* section, CDeviceConfigSender& sender,
                                                       const DeviceFamilyInfo& family, CDashComms& comms)
{
    UpdateProgress(section, [](IProgress& p) {
        p.BeginStage(10, 2);
        p.SetOperation("Checking firmware version");
    });
    if (!sender.CheckFirmwareVersion(comms, family))
        return false;
    if (section)
        section->StageStep(1);
    const std::string package = m_firmwareHelper ? m_firmwareHelper->GetPackageVersion() : std::string();
    std::string device;
    comms.GetFirmwareVersionText(&device);
    sender.SetFirmwareVersion(UpperCaseString(device));
    if (!package.empty()) {
        const int order = CompareVersionTexts(device, package);
        if (order != 0) {
            const QString file = AnsiToUnicode(m_firmwareHelper->GetUpgradeFileName());
            const QString dev = AnsiToUnicode(UpperCaseString(device));
            const QString pkg = AnsiToUnicode(UpperCaseString(package));
            const QString head = QStringLiteral("The version of firmware that is in the KVR is ")
                + (order < 0 ? QStringLiteral("OLDER") : QStringLiteral("NEWER")) + QStringLiteral(" than the ")
                + file + QStringLiteral(" file that is on disk.  The KVR contains version '") + dev
                + QStringLiteral("' and the ") + file + QStringLiteral(" file on disk is version '") + pkg
                + QStringLiteral("'.\r\n\r\n");
            const QString advice = order < 0
                ? QStringLiteral("You should use the 'Update Device Firmware' item in the 'Online' menu to ensure "
                                 "that the firmware is up to date before proceeding.")
                : QStringLiteral("This may indicate that you are using a KVR Manager that is older than the one "
                                 "previously used to configure this KVR.");
            if (m_current.Shell.ShowErrorMessageEx(head + advice, QStringLiteral("Do you want to send the configuration anyway ?"),
                                           m_current.MainForm.GetCaption(), MB_YESNO | MB_ICONINFORMATION, IDYES)
                != IDYES)
                return false;
        }
    }
    if (section)
        section->StageStep(2);
    return true;
}

bool CConfigSend::CheckDetails(IProgress* section, std::uint32_t serial)
{
    UpdateProgress(section, [](IProgress& p) {
        p.BeginStage(30, 2);
        p.SetOperation("Checking details");
    });
    if (!m_current.Shell.CheckSendDetails(m_current.MainForm.GetOwnerWidget(), serial))
        return false;
    if (section)
        section->StageStep(2);
    return true;
}

bool CConfigSend::ConfirmSendChanges(IProgress* section, const DeviceFamilyInfo& family,
                                                        std::uint32_t serial, CDeviceConfigSender&, CDashComms& comms)
{
    std::unique_ptr<CDeviceConfig> created = m_current.Document->CreateNew();
    auto* deviceDoc = dynamic_cast<KvrDocument*>(created.get());
    if (deviceDoc == nullptr)
        return false;
    const QString valueName = AnsiToUnicode(CDeviceConfigSender::SentConfigValueName(serial));
    const std::int32_t size = deviceDoc->GetImageSize();
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size));
    UpdateProgress(section, [size](IProgress& p) {
        p.BeginStage(90, size);
        p.SetOperation("Checking existing configuration");
    });

    bool valid = false;
    bool intact = false;
    bool read = false;
    if (comms.GetHaltReason() != kConfigCrcError) {
        RequireWholeTransfer(comms.ReadSwapped(buffer.data(), size, MemoryArea::Configuration, 0,
                                               &StageStepCallback, section),
                             size);
        const std::int16_t version = ReadImageInt16(buffer.data(), config_image::kVersionOffset);
        valid = deviceDoc->SetImage(buffer.data(), size, version)
            && deviceDoc->GetImageVersion() / 10 == static_cast<int>(family.ConfigVersion);
        intact = deviceDoc->GetImageCrc() == deviceDoc->ComputeImageCrc();
        read = true;
    }
    if (section)
        section->BeginStage(100, 9);

    if (!m_current.Document->GetHelper()->CheckLoggingRates())
        return false;
    if (section)
        section->StageStep(1);

    const std::uint8_t* ours = m_current.Document->GetConstImage();
    // The logger's image as read, whether or not the document took it.
    const std::uint8_t* theirs = buffer.data();
    if (read && std::memcmp(ours + config_image::kCrcOffset, theirs + config_image::kCrcOffset, 4) != 0
        && std::memcmp(ours + kLoggingIdentityOffset, theirs + kLoggingIdentityOffset, kLoggingIdentityBytes) != 0) {
        if (section)
            section->SetOperation("Getting Log Status");
        std::array<std::uint8_t, kLogStatusBytes> status{};
        RequireWholeTransfer(comms.ReadSwapped(status.data(), kLogStatusBytes, MemoryArea::LogStatus, 0),
                             kLogStatusBytes);
        if (LoggerHasRetrievableData(status.data())
            && m_current.Shell.ShowErrorMessageEx(QStringLiteral("The logging setup has changed.\r\nWarning: There is logged "
                                                         "data in the KVR which will be LOST if the new "
                                                         "configuration is sent."),
                                          kSendAnyway, QStringLiteral("Logging Setup Changed"), kQuestionNoDefault,
                                          IDYES)
                != IDYES)
            return false;
    }
    if (section)
        section->StageStep(2);

    // Unknown or unsound contents count as changed everywhere.
    bool engineLogChanged = true, commsChanged = true, displayChanged = true, diagnosticChanged = true,
         preservedChanged = true;
    if (read && valid && intact) {
        engineLogChanged = BlockDiffers(ours, theirs, kEngineLogBlock);
        commsChanged = BlockDiffers(ours, theirs, kCommsBlock);
        displayChanged = BlockDiffers(ours, theirs, kDisplayBlock);
        diagnosticChanged = BlockDiffers(ours, theirs, kDiagnosticBlock);
        preservedChanged = BlockDiffers(ours, theirs, kPreservedBlock);

        if (ReadImageInt16(theirs, config_image::kInitialConfigOffset) == 0) {
            TRegistry reg;
            OpenAppUserKey(reg);
            if (!reg.ValueExists(valueName)
                || static_cast<std::uint32_t>(reg.ReadInteger(valueName)) != deviceDoc->GetImageCrc()) {
                if (m_current.Shell.ShowErrorMessageEx(
                        QStringLiteral("The configuration stored in the KVR was not sent from this installation of ")
                            + m_current.MainForm.GetApplicationTitle() + QStringLiteral(".\r\n")
                            + QStringLiteral("You should ensure that details editor settings have been entered "
                                             "correctly for this installation."),
                        kSendAnyway, QStringLiteral("Manager Installation Mismatch"),
                        MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, IDYES)
                    != IDYES)
                    return false;
            }
        }
        if (!BackUpDeviceConfiguration(*deviceDoc))
            return false;
    }

    if (section)
        section->StageStep(3);
    std::array<std::uint8_t, kFunctionPasswordsSize> table{};
    RequireWholeTransfer(comms.ReadSwapped(table.data(), kFunctionPasswordsSize, MemoryArea::FunctionPasswords, 0),
                         kFunctionPasswordsSize);
    if (!m_current.Shell.CheckFunctionPassword(kPasswordSend, table.data(), comms))
        return false;
    if (section)
        section->StageStep(4);
    if (engineLogChanged && !m_current.Shell.CheckFunctionPassword(kPasswordEngineLog, table.data(), comms))
        return false;
    if (section)
        section->StageStep(5);
    if (diagnosticChanged) {
        if (!m_current.Shell.CheckFunctionPassword(kPasswordDiagnosticLog, table.data(), comms))
            return false;
        if (m_current.Shell.ShowErrorMessageEx(
                QStringLiteral("Warning: The diagnostic log configuration in the loaded file is different to the "
                               "diagnostic log configuration currently in the KVR.\r\n\r\nSending this "
                               "configuration will cause all current diagnostic log events to be erased."),
                QStringLiteral("Do you want to proceed anyway ?"), QStringLiteral("Diagnostic Log Configuration Changed"),
                MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, IDYES)
            != IDYES)
            return false;
    }
    if (section)
        section->StageStep(6);
    if (commsChanged && !m_current.Shell.CheckFunctionPassword(kPasswordComms, table.data(), comms))
        return false;
    if (section)
        section->StageStep(7);
    if (displayChanged && !m_current.Shell.CheckFunctionPassword(kPasswordDisplay, table.data(), comms))
        return false;
    if (section)
        section->StageStep(8);
    if (preservedChanged)
        m_current.Shell.ShowErrorMessage(
            QStringLiteral("The Preserved Channels configuration in the loaded file is different to the Preserved "
                           "Channels configuration currently in the KVR.\r\n\r\nYou may need to reset the value for "
                           "any of the newly added Preserved Channels."),
            QStringLiteral("Preserved Channels Configuration Changed"), MB_OK | MB_ICONINFORMATION);
    if (section)
        section->StageStep(9);
    return true;
}

bool CConfigSend::BackUpDeviceConfiguration(CDeviceConfig& deviceDoc)
{
    CDeviceConfigFiler* filer = deviceDoc.GetFiler();
    if (filer == nullptr)
        return true;
    const std::string name = filer->GetDeviceBackupName(NameInImage(deviceDoc.GetConstImage()));
    try {
        filer->Save(name);
        SystemConfigFileLayer().SetReadOnly(name, true);
    } catch (const EFileCantWrite&) {
        if (m_current.Shell.ShowErrorMessageEx(
                QStringLiteral("Unable to create configuration backup file ") + AnsiToUnicode(name)
                    + QStringLiteral("\r\n\r\n")
                    + QStringLiteral("This file is a backup of the configuration that is currently in the device.\r\n")
                    + QStringLiteral("Skipping this step will not affect the Send Configuration operation."),
                QStringLiteral("Do you want to skip this step and send the configuration to the device ?"),
                QStringLiteral("Backup File Write Failed"), MB_YESNO | MB_ICONWARNING, IDYES)
            != IDYES)
            return false;
    }
    filer->PruneDeviceBackups();
    return true;
}

#include "firmware/kvr_main_form_firmware_helper.h"

#include "comms/commsexception.h"
#include "firmware/kvr_putty_helper.h"
#include "firmware/kvrsyslog.h"
#include "firmware/upgrade_package.h"
#include "foundation/file_utils.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"

#include <QApplication>
#include <QFileDialog>

#include <cstdio>
#include <fstream>

namespace {

constexpr const char* kProduct = "KVR";
constexpr const char* kCaption = "Firmware Upgrade";
constexpr const char* kErrorLogName = "kvrmanager.log";

void StepFailed(const std::string& text, const std::string& tool)
{
    ShowMessageBox(AnsiToUnicode(text), QString::fromLatin1(kCaption), MB_OK | MB_ICONWARNING);
    throw Exception("ERROR: " + tool + " failed.");
}

std::string ForwardTheLog()
{
    return std::string("If this fails, please forward the error log file \"") + kErrorLogName
        + "\" to your Quarn dealer.";
}

bool FileExists(const std::string& path)
{
    return std::ifstream(path, std::ios::binary).good();
}

} // namespace

std::string KvrInstallCommand()
{
    return std::string("\"") + "rm -f /mnt/ide0/wft.cramfs* && " + "unzip -o /tmp/firmware.zip -d /mnt/ide0 && "
        + "rm -f /etc/current.md5 && " + "echo && " + "echo Running the " + kProduct + " upgrade. && "
        + "echo This may take a few minutes. &&" + "echo && " + "(upgrade 0 || [[ $? -le 2 ]]) && " + "echo && "
        + "echo Firmware upgrade completed." + "\"";
}

CKVRMainFormFirmwareHelper::CKVRMainFormFirmwareHelper(const std::string& programFolder)
    : m_programFolder(programFolder)
{
}

CKVRMainFormFirmwareHelper::~CKVRMainFormFirmwareHelper() = default;

std::string CKVRMainFormFirmwareHelper::GetUpgradeFileName()
{
    return "kvr_hex.zip";
}

std::string CKVRMainFormFirmwareHelper::PackagePathInFolder()
{
    const std::string folder = m_programFolder.empty() ? GetApplicationDirectory() : m_programFolder;
    return AppendPathName(folder, GetUpgradeFileName());
}

std::string CKVRMainFormFirmwareHelper::GetPackageVersion()
{
    std::FILE* file = std::fopen(PackagePathInFolder().c_str(), "rb");
    if (!file)
        return {};
    char tail[9];
    const bool read = std::fseek(file, -9, SEEK_END) == 0 && std::fread(tail, 1, sizeof tail, file) == sizeof tail;
    std::fclose(file);
    if (!read)
        return {};
    std::string text(tail, sizeof tail);
    text = text.substr(0, text.find('\0'));
    if (text.rfind("kvr_", 0) != 0)
        return {};
    return text.substr(4);
}

void CKVRMainFormFirmwareHelper::UpgradeFirmware(QWidget* owner)
{
    if (!CheckMaintenanceOperatingSystem())
        return;
    std::string path = PackagePathInFolder();
    if (GetPackageVersion().empty()) {
        if (!m_fileDialog) {
            m_fileDialog = std::make_unique<QFileDialog>(QApplication::activeWindow());
            m_fileDialog->setObjectName(QStringLiteral("FindUpgradeFile"));
            m_fileDialog->setOption(QFileDialog::DontUseNativeDialog);
            m_fileDialog->setOption(QFileDialog::ReadOnly);
            m_fileDialog->setFileMode(QFileDialog::ExistingFile);
            m_fileDialog->setAcceptMode(QFileDialog::AcceptOpen);
            m_fileDialog->setDefaultSuffix(QStringLiteral("zip"));
            m_fileDialog->setNameFilter(QStringLiteral("Upgrade Files (*.zip)"));
            m_fileDialog->setWindowTitle(QStringLiteral("Find Upgrade File"));
            m_fileDialog->setDirectory(QString::fromStdString(
                m_programFolder.empty() ? GetApplicationDirectory() : m_programFolder));
        }
        if (ExecMaintenanceWindow(*m_fileDialog) != QDialog::Accepted || m_fileDialog->selectedFiles().isEmpty())
            return;
        path = UnicodeToAnsi(m_fileDialog->selectedFiles().front());
        if (!FileExists(path)) {
            ShowMessageBox(AnsiToUnicode("Cannot find the file " + path + ". This file is required to upgrade the "
                                         + kProduct + "."),
                           QStringLiteral("Upgrade Device"), MB_OK | MB_ICONINFORMATION);
            return;
        }
    }
    // The package comes from outside: nothing of it goes to the logger
    // unless all of it reads as a sound archive.
    if (!IsValidUpgradePackageFile(path)) {
        ShowMessageBox(AnsiToUnicode("The file " + path + " is not a valid upgrade package."),
                       QStringLiteral("Upgrade Device"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (ShowMessageBox(QStringLiteral("This operation will upgrade the KVR Firmware.\r\nAre you sure you want to continue ?"),
                       QStringLiteral("Upgrade Firmware"), MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    m_packagePath = path;
    TFormMemoCloseWithCallback window(owner, this, "KVR Firmware Upgrade");
    ExecMaintenanceWindow(window);
}

void CKVRMainFormFirmwareHelper::Run(TFormMemoClose* window)
{
    if (!FileExists(m_packagePath)) {
        window->AddLine("Error: file '" + m_packagePath + "' not found");
        return;
    }
    CKvrPuttyHelper session;
    try {
        session.Open();
        const std::string ssh = CKvrPuttyHelper::GetPlinkName();
        const std::string scp = CKvrPuttyHelper::GetPscpName();

        window->AddLine("Step 1 of 4: Checking Device");
        window->AddLine("");
        if (!window->RunChildProcess(session.BuildPlinkCommand("\"echo Found Device\""), m_silenceLimit))
            StepFailed("Unable to connect to the KVR.\r\n\r\nPlease check your ethernet connection.", ssh);

        window->AddLine("Step 2 of 4: Checking Memory Card");
        window->AddLine("");
        if (!window->RunChildProcess(
                session.BuildPlinkCommand(
                    "\"grep -E \\\"(SILICONSYSTEMS INC .GB|SILICONSYSTEMS UDMA .GB)\\\" /proc/ide/hda/model\""),
                m_silenceLimit))
            StepFailed("This version of firmware is only compatible with Silicon Systems SiliconDrive compact flash "
                       "cards.\r\n\r\nPlease contact your local Quarn dealer to receive a free upgrade to this card.",
                       ssh);

        window->AddLine("Step 3 of 4: Uploading Firmware");
        window->AddLine("");
        if (!window->RunChildProcess(session.BuildPscpUploadCommand(m_packagePath, "/tmp/firmware.zip"),
                                     m_silenceLimit))
            StepFailed(std::string("An error occured while uploading the ") + kProduct + " firmware.\r\n"
                           + "This may be because the logging memory is full.\r\n"
                           + "Unload and erase all logged data then try the upgrade again.\r\n\r\n" + ForwardTheLog(),
                       scp);

        window->SetLine(window->GetLineCount() - 1, "Step 4 of 4: Running Firmware Upgrade");
        window->AddLine("");
        window->AddLine("");
        // No silence limit: the installer may write nothing while it flashes,
        // and ending it then could stop it mid-write. A dead link still ends
        // through the tool's keepalives.
        if (!window->RunChildProcess(session.BuildPlinkCommand(KvrInstallCommand()), 0))
            StepFailed(std::string("An error occured while installing the ") + kProduct + " firmware.\n"
                           + "Please attempt the upgrade again.\r\n\r\n" + ForwardTheLog(),
                       ssh);

        ShowMessageBox(QStringLiteral("Firmware upgrade successful."), QString::fromLatin1(kCaption),
                       MB_OK | MB_ICONINFORMATION);
        window->CloseWhenDone();
    } catch (const CCommsException& error) {
        window->AddLine(error.Text());
    } catch (const Exception& error) {
        window->AddLine(UnicodeToAnsi(error.Message()));
        window->AddLine("");
        window->AddLine(std::string("Writing log to ") + kErrorLogName);
        WriteErrorLog(window);
    }
    session.Close();
}

/*
 * Takes a firmware package from choice to installation. UpgradeFirmware settles the path, has the
 * archive checked, asks for consent and opens an output window, which calls back into Run for the
 * four remote steps. The two methods share members: m_packagePath must be set before the window
 * runs, and m_upgraded brings the outcome back. A failed step throws, so the steps after it are
 * skipped and the handlers at the end of Run deal with it.
 */
#include "firmware/kvr_main_form_firmware_helper.h"

#include "comms/comms_messages.h"
#include "comms/commsexception.h"
#include "firmware/kvr_putty_helper.h"
#include "firmware/kvrsyslog.h"
#include "firmware/upgrade_package.h"
#include "foundation/file_open.h"
#include "foundation/file_utils.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"

#include <QApplication>
#include <QFileDialog>

#include <istream>
#include <memory>

namespace {

constexpr const char* kProduct = "KVR";
constexpr const char* kCaption = "Firmware Upgrade";
constexpr const char* kErrorLogName = "kvrmanager.log";

// Never returns: the box gives the user the advice, then the exception, which names just the tool,
// ends the remaining steps and reaches Run's handler.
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

// A regular file that opens for reading; a pipe, device or folder of the
// name is not one, and is never opened in a way that could hold the program.
bool FileExists(const std::string& path)
{
    try {
        // The stream is dropped at once; only whether it opens matters here.
        OpenFileForRead(path);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// Unattended, the error reporter takes the text and nobody is asked.
void ReportUpgradeFailure(const std::string& text)
{
    ShowCommsErrorMessage(AnsiToUnicode(text), QStringLiteral("Upgrade Device"), MB_OK | MB_ICONINFORMATION);
}

} // namespace

std::string KvrInstallCommand()
{
    // The outer quotes group the command into one argument and are taken off by RemoteCommandText
    // before it is sent. The upgrade tool's exit codes 0, 1 and 2 count as success: the test after
    // || turns 1 and 2 into 0, while 3 or more breaks the chain, so the completion line is not
    // printed and the step fails.
    return std::string("\"") + "rm -f /mnt/ide0/wft.cramfs* && " + "unzip -o /tmp/firmware.zip -d /mnt/ide0 && "
        + "rm -f /etc/current.md5 && " + "echo && " + "echo Running the " + kProduct + " upgrade. && "
        + "echo This may take a few minutes. &&" + "echo && " + "(upgrade 0 || [[ $? -le 2 ]]) && " + "echo && "
        + "echo Firmware upgrade completed." + "\"";
}

CKVRMainFormFirmwareHelper::CKVRMainFormFirmwareHelper(const std::string& programFolder)
    : m_programFolder(programFolder)
{
}

// Defined here because the header only declares QFileDialog, and the unique_ptr needs the full
// type to delete it.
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
    std::unique_ptr<std::istream> file;
    try {
        file = OpenFileForRead(PackagePathInFolder());
    } catch (const Exception&) {
        return {};
    }
    // The version is a tag in the last nine bytes of the package, cut at the first NUL. For
    // example, "kvr_1.23" and a NUL give "1.23", so a version has at most five characters. A file
    // too short to fill the tail, or one with another prefix, gives an empty version.
    char tail[9];
    file->seekg(-9, std::ios::end);
    if (!file->read(tail, sizeof tail))
        return {};
    std::string text(tail, sizeof tail);
    text = text.substr(0, text.find('\0'));
    if (text.rfind("kvr_", 0) != 0)
        return {};
    return text.substr(4);
}

bool CKVRMainFormFirmwareHelper::UpgradeFirmware(QWidget* owner)
{
    if (!CheckMaintenanceOperatingSystem())
        return false;
    std::string path = PackagePathInFolder();
    // Cleared on each call, so that a run that fails or never starts cannot return an earlier
    // success.
    m_upgraded = false;
    // An empty version stands for a missing, unreadable or untagged package alike. The tag is
    // asked only of the package in the default folder; a file the user picks instead has to exist
    // and pass the archive check below.
    if (GetPackageVersion().empty()) {
        // Unattended, nobody can choose another package.
        if (IsCommsQuiet()) {
            ReportUpgradeFailure("Cannot find the file " + path + ". This file is required to upgrade the " + kProduct
                                 + ".");
            return false;
        }
        // Built on first need and kept in the member for later calls.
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
        // The empty-selection test also guards the front() call below.
        if (ExecMaintenanceWindow(*m_fileDialog) != QDialog::Accepted || m_fileDialog->selectedFiles().isEmpty())
            return false;
        path = UnicodeToAnsi(m_fileDialog->selectedFiles().front());
        if (!FileExists(path)) {
            ReportUpgradeFailure("Cannot find the file " + path + ". This file is required to upgrade the " + kProduct
                                 + ".");
            return false;
        }
    }
    // The package comes from outside: nothing of it goes to the logger
    // unless all of it reads as a sound archive.
    if (!IsValidUpgradePackageFile(path)) {
        ReportUpgradeFailure("The file " + path + " is not a valid upgrade package.");
        return false;
    }
    if (ShowMessageBox(QStringLiteral("This operation will upgrade the KVR Firmware.\r\nAre you sure you want to continue ?"),
                       QStringLiteral("Upgrade Firmware"), MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return false;
    // Run receives just the window, so the path reaches it through this member.
    m_packagePath = path;
    TFormMemoCloseWithCallback window(owner, this, "KVR Firmware Upgrade");
    ExecMaintenanceWindow(window);
    // The window's own result is not used: closing it says nothing about whether the installation
    // succeeded.
    return m_upgraded;
}

void CKVRMainFormFirmwareHelper::Run(TFormMemoClose* window)
{
    // Unattended, the reason goes to the error reporter and the window closes:
    // nobody is there to read it and close it.
    const auto failed = [window](const std::string& line) {
        window->AddLine(line);
        if (IsCommsQuiet()) {
            AddCommsQuietMessage(AnsiToUnicode(line));
            window->CloseWhenDone();
        }
    };
    // Looked for again, since the file may have gone while the user was being asked.
    if (!FileExists(m_packagePath)) {
        failed("Error: file '" + m_packagePath + "' not found");
        return;
    }
    // Declared outside the try block so that the Close at the end is reached after success and
    // after either handler. If something else is thrown, its destructor closes it.
    CKvrPuttyHelper session;
    try {
        // Writes the key and host files that the commands below name, so it has to come before any
        // Build call.
        session.Open();
        const std::string ssh = CKvrPuttyHelper::GetPlinkName();
        const std::string scp = CKvrPuttyHelper::GetPscpName();

        window->AddLine("Step 1 of 4: Checking Device");
        window->AddLine("");
        // A plain echo shows that the address, host key and login work before anything on the
        // logger is changed.
        if (!window->RunChildProcess(session.BuildPlinkCommand("\"echo Found Device\""), m_silenceLimit))
            StepFailed("Unable to connect to the KVR.\r\n\r\nPlease check your ethernet connection.", ssh);

        window->AddLine("Step 2 of 4: Checking Memory Card");
        window->AddLine("");
        // Once RemoteCommandText has read the escapes, the logger's shell gets grep -E with its
        // pattern in plain double quotes. grep exits with 1 when the card's model matches neither
        // name, and ssh passes that status on. Each dot in the pattern stands for any one
        // character, so the digit before GB may vary.
        if (!window->RunChildProcess(
                session.BuildPlinkCommand(
                    "\"grep -E \\\"(SILICONSYSTEMS INC .GB|SILICONSYSTEMS UDMA .GB)\\\" /proc/ide/hda/model\""),
                m_silenceLimit))
            StepFailed("This version of firmware is only compatible with Silicon Systems SiliconDrive compact flash "
                       "cards.\r\n\r\nPlease contact your local Quarn dealer to receive a free upgrade to this card.",
                       ssh);

        window->AddLine("Step 3 of 4: Uploading Firmware");
        window->AddLine("");
        // The remote path has to stay the same as the one KvrInstallCommand unzips.
        if (!window->RunChildProcess(session.BuildPscpUploadCommand(m_packagePath, "/tmp/firmware.zip"),
                                     m_silenceLimit))
            StepFailed(std::string("An error occured while uploading the ") + kProduct + " firmware.\r\n"
                           + "This may be because the logging memory is full.\r\n"
                           + "Unload and erase all logged data then try the upgrade again.\r\n\r\n" + ForwardTheLog(),
                       scp);

        // Overwrites the window's last line, where the earlier steps add their heading as a new
        // one.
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

        // Set only here, after the fourth step, so every failure leaves it false.
        m_upgraded = true;
        ShowMessageBox(QStringLiteral("Firmware upgrade successful."), QString::fromLatin1(kCaption),
                       MB_OK | MB_ICONINFORMATION);
        window->CloseWhenDone();
    } catch (const CCommsException& error) {
        // Takes connection errors such as Open finding no IP connection. The reason is shown, but
        // no log file is written.
        failed(error.Text());
    } catch (const Exception& error) {
        // Takes failed steps, and Open's errors about the user name, host key or session files.
        // The message is added to the window before WriteErrorLog is given it.
        window->AddLine(UnicodeToAnsi(error.Message()));
        window->AddLine("");
        window->AddLine(std::string("Writing log to ") + kErrorLogName);
        WriteErrorLog(window);
        // With a user present the window stays open, so that the output can be read.
        if (IsCommsQuiet()) {
            AddCommsQuietMessage(error.Message());
            window->CloseWhenDone();
        }
    }
    // Removes the key and host files as soon as the tools are done with them.
    session.Close();
}

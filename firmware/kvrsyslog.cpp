#include "firmware/kvrsyslog.h"

#include "comms/commsexception.h"
#include "firmware/kvr_putty_helper.h"
#include "foundation/file_utils.h"
#include "foundation/named_directories.h"
#include "foundation/os_version_info.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* kProduct = "KVR";
constexpr const char* kErrorLogName = "kvrmanager.log";
constexpr const char* kArchiveName = "systemlog.tar.gz";

void ShowWarning(const std::string& text, const char* caption)
{
    ShowMessageBox(AnsiToUnicode(text), QString::fromLatin1(caption), MB_OK | MB_ICONWARNING);
}

} // namespace

bool CheckMaintenanceOperatingSystem()
{
    const OSVersionInfoC& info = GetOSVersionInfo();
    const bool supported = info.IsWinNT()
        && (info.GetMajorVersion() > 5 || (info.GetMajorVersion() == 5 && info.GetMinorVersion() >= 1));
    if (!supported)
        ShowMessageBox(QStringLiteral("The minimum operating system supported for this operation is Windows XP."),
                       QStringLiteral("Unsupported Operating System"), MB_OK | MB_ICONINFORMATION);
    return supported;
}

void WriteErrorLog(TFormMemoClose* window)
{
    const std::string path = AppendPathName(GetNamedDirectory(KvrSystemLogFilesDir, true), kErrorLogName);
    std::FILE* file = std::fopen(path.c_str(), "a");
    if (!file) {
        ShowWarning("Error writing log file", "File IO Error");
        window->AddLine("");
        window->AddLine("ERROR: could not open file for writing");
        return;
    }
    for (int i = 0; i < window->GetLineCount(); ++i) {
        const std::string line = window->GetLine(i) + "\n";
        std::fwrite(line.data(), 1, line.size(), file);
    }
    std::fclose(file);
}

void CKVRSysLogRetriever::Retrieve(QWidget* owner)
{
    if (!CheckMaintenanceOperatingSystem())
        return;
    const std::string question = std::string("This will retrieve the system log from the ") + kProduct + ".\r\n"
        + "You do not need to perform this operation unless you have been asked to do so by your Quarn dealer.\r\n\r\n"
        + "Do you want to continue ?";
    if (ShowMessageBox(AnsiToUnicode(question), QStringLiteral("Retrieve System Log"), MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    TFormMemoCloseWithCallback window(owner, this, "Get System Log");
    ExecMaintenanceWindow(window);
}

void CKVRSysLogRetriever::Run(TFormMemoClose* window)
{
    CKvrPuttyHelper session;
    try {
        session.Open();
        window->AddLine("=== Preparing System Log ===");
        window->AddLine("");
        window->AddLine("");
        if (!window->RunChildProcess(session.BuildPlinkCommand("cd /mnt/ide0/log && tar -vczf /tmp/systemlog.tar.gz .")))
            throw Exception("ERROR: " + CKvrPuttyHelper::GetPlinkName() + " failed.");
        window->AddLine("=== Retrieving System Log ===");
        window->AddLine("");
        const std::string local = AppendPathName(GetNamedDirectory(KvrSystemLogFilesDir, true), kArchiveName);
        if (!window->RunChildProcess(session.BuildPscpDownloadCommand("/tmp/systemlog.tar.gz", local)))
            throw Exception("ERROR: " + CKvrPuttyHelper::GetPscpName() + " failed.");
        window->AddLine(std::string("The system log has been retrieved into the file '") + kArchiveName + "'");
    } catch (const CCommsException& error) {
        window->AddLine(error.Text());
    } catch (const Exception& error) {
        window->AddLine(UnicodeToAnsi(error.Message()));
        ShowWarning(std::string("An error occured while retrieving the ") + kProduct + " system log.\r\n"
                        + "Please reset the " + kProduct + " and then try retrieving the system log again.\r\n\r\n"
                        + "If this fails, please forward the error log file '" + kErrorLogName
                        + "' to your Quarn dealer.",
                    "Get System Log Error");
        window->AddLine("");
        window->AddLine(std::string("Writing log to ") + kErrorLogName);
        WriteErrorLog(window);
    }
    session.Close();
}

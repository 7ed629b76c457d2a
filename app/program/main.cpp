// The program entry: the application object, its title and tag, the main
// window and the message loop.
#include "app/dialogs/application.h"
#include "app/dialogs/error_handler.h"
#include "app/dialogs/startup_trace.h"
#include "app/help/html_help.h"
#include "app/program/program_icon.h"
#include "app/program/program_options.h"
#include "app/shell/form_main.h"
#include "app/shell/program_services.h"
#include "comms/ip_discovery.h"
#include "firmware/kvr_putty_helper.h"
#include "foundation/prompt.h"
#include "foundation/version_info.h"
#include "platform/ansi_text.h"
#include "platform/registry_check.h"
#include "platform/system_memory.h"
#include "platform/system_folders.h"

#include <iostream>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    KeepFreedHeapMemory();
    // Answered before the toolkit starts, so they need no display.
    if (const auto answered = AnswerProgramOptions(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr))
        return *answered;
    TGuardedApplication qtApplication(argc, argv);
    // The program ends when its main window closes or it terminates itself,
    // never because a message box of a hidden main window went away.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(ProgramIcon());
    // Matches the installed desktop entry, so that the desktop shows its icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("kvrmanager"));
    TApplication& application = Application();
    try {
        application.MainFormOnTaskBar = true;
        application.SetTitle(AnsiToUnicode(GetCompanyNameText()) + QStringLiteral(" ")
                             + AnsiToUnicode(GetFileDescriptionText()));
        application.Tag = 1;
        InstallProgramServices();
        // A run killed during an SSH session left a copy of the client key:
        // it goes now, not only when the next session starts.
        CKvrPuttyHelper::RemoveEndedSessionFiles();
        StartupTrace(QStringLiteral("data folder '%1'").arg(AnsiToUnicode(ProgramDataFolder())));
        // Before anything reads a setting: a settings file that cannot serve
        // is put aside, and the user hears of it here.
        for (const QString& notice : CheckRegistryHives())
            ShowErrorMessage(notice, application.Title(), MB_OK | MB_ICONWARNING);

        auto mainForm = std::make_unique<TFormMain>(nullptr);
        application.Run();
        mainForm->hide();
        mainForm.reset();
        // The discovery library's bus connections need the application object.
        ReleaseIpDeviceDiscoveryManager();
    } catch (const Exception& exception) {
        application.ShowException(exception);
        application.ExitCode = kFatalErrorExitCode;
    } catch (const std::exception& exception) {
        application.ShowException(Exception(exception.what()));
        application.ExitCode = kFatalErrorExitCode;
    } catch (...) {
        application.ShowException(Exception(QString()));
        application.ExitCode = kFatalErrorExitCode;
    }
    CQrnHtmlHelp::Close();
    StartupTrace(QStringLiteral("exit code %1").arg(application.ExitCode));
    return application.ExitCode;
}

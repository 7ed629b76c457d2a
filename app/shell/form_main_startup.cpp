// The main window's start-up: the batch decision, the start-up processing
// with the command line, and what a second copy of the program does.
#include "app/shell/form_main.h"

#include "app/shell/action_walk.h"
#include "app/dialogs/application.h"
#include "app/dialogs/command_line.h"
#include "app/channels/config_tree_services.h"
#include "comms/connection_manager.h"
#include "app/dialogs/dialog_seam.h"
#include "app/shell/logging_services.h"
#include "app/shell/main_form_services.h"
#include "app/printing/print_preview.h"
#include "app/dialogs/progress_simple.h"
#include "app/dialogs/startup_trace.h"
#include "app/dialogs/unattended_run.h"
#include "app/shell/menu_windows.h"
#include "firmware/main_form_firmware_helper.h"
#include "app/printing/summary_print_generator.h"
#include "details/detail_confirm_options.h"
#include "foundation/named_directories.h"
#include "foundation/nonblocking_modal_dlg_mgr.h"
#include "foundation/prompt.h"
#include "foundation/single_instance_check.h"
#include "platform/ansi_text.h"
#include "platform/paths.h"
#include "platform/system_memory.h"
#include "workflow/main_form_device_config_helper.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QThread>
#include <QTimer>

#include <optional>

namespace {

const char* const kUnloadArgument = "-log_unload";
const char* const kRetrieveArgument = "/l";

// How a run ended by x tells what became of the actions it was asked for:
// the code of the first that did not complete.
constexpr int kExitSendNotDone = 1;
constexpr int kExitFirmwareNotDone = 2;
constexpr int kExitRetrievalNotDone = 3;
// A second copy whose command line the running copy did not take.
constexpr int kExitFirstCopyNotReached = 4;

QString ActiveWindowCaption()
{
    QWidget* active = QApplication::activeWindow();
    return active ? active->windowTitle() : QGuiApplication::applicationDisplayName();
}

} // namespace

void TFormMain::HandleBatchArguments()
{
    const bool batch = !Arguments.isEmpty()
        && (Arguments.first() == QLatin1String(kUnloadArgument) || Arguments.first() == QLatin1String(kRetrieveArgument));
    if (batch && !IsFirstInstance)
        m_wiring.Product->RegisterDiscoveryServiceTypes();
    if (!Arguments.isEmpty() && Arguments.first() == QLatin1String(kUnloadArgument)) {
        StartupTrace(QStringLiteral("batch: unload logged data"));
        PumpMessages();
        const QString reportFile = Arguments.size() > 1 ? Arguments.at(1) : QString();
        // A failure that escapes the unload is a failure too.
        Application().ExitCode = -1;
        bool unloaded = false;
        {
            std::unique_ptr<CLoggingRetrieve> retrieve = m_wiring.Logging->CreateLoggingRetrieve(RetrieveLoggedData);
            unloaded = retrieve->UnloadToFolder(reportFile);
        }
        Application().ExitCode = unloaded ? 0 : -1;
        Application().Terminate();
        return;
    }
    if (!Arguments.isEmpty() && Arguments.first() == QLatin1String(kRetrieveArgument)) {
        StartupTrace(QStringLiteral("batch: get logged data"));
        Application().ExitCode = -1;
        MenuItemLoggingRetrieveClick();
        Application().ExitCode = -1;
        Application().Terminate();
        return;
    }
    if (!IsFirstInstance) {
        HandOverToFirstCopy();
        return;
    }
    StartupTrace(QStringLiteral("show main window"));
    show();
}

void TFormMain::PumpMessages()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    int idleTurns = 0;
    int lateIdleTurns = 0;
    for (int turn = 0; turn < 1000; ++turn) {
        if (Application().Terminated())
            return;
        if (dispatcher != nullptr && dispatcher->processEvents(QEventLoop::AllEvents))
            continue;
        QThread::msleep(10);
        if (++idleTurns > 100 && ++lateIdleTurns >= 20)
            return;
    }
}

void TFormMain::ProcessStartup()
{
    repaint();

    const std::vector<std::string> arguments = ToAnsiArguments(Arguments);
    const CommandLineStart start = ScanStartArguments(arguments);
    if (!start.ConnectionName.empty())
        StartupTrace(QStringLiteral("connection name '%1'").arg(AnsiToUnicode(start.ConnectionName)));
    if (start.EndAfterStartup)
        StartupTrace(QStringLiteral("end after start-up"));
    if (!start.ConfigFileName.empty())
        StartupTrace(QStringLiteral("configuration file '%1'").arg(AnsiToUnicode(start.ConfigFileName)));
    // Nobody waits on a run that ends by itself: nothing it does may wait
    // for an answer or a window to be closed.
    std::optional<CUnattendedRun> unattended;
    if (start.EndAfterStartup)
        unattended.emplace();
    IMainFormServices& services = *m_wiring.Services;
    if (!services.ChannelDictionaryLoaded()) {
        StartupTrace(QStringLiteral("channel dictionary not loaded: closing"));
        close();
        return;
    }

    try {
        services.LoadCommsDeviceTypeLists();
    } catch (const std::exception& exception) {
        const auto* known = dynamic_cast<const Exception*>(&exception);
        const QString message = known ? known->Message() : QString::fromLocal8Bit(exception.what());
        const QString title = Application().Title();
        ShowMessageBox(QStringLiteral("There was an error loading data required for running ") + title
                           + QStringLiteral("\nSome registry entries are missing or corrupt.")
                           + QStringLiteral("\nYou must re-install ") + title + QStringLiteral(" to run the program.")
                           + QStringLiteral("\n") + QStringLiteral("\nDetails : loading the device types list")
                           + QStringLiteral("\nreturned the error : ") + message,
                       windowTitle(), MB_OK | MB_ICONINFORMATION);
        close();
        return;
    }

    SelectStartConnection(start.ConnectionName);

    ShowActiveConnection();
    RefreshChannelCheckStatus();

    if (IsFirstInstance) {
        services.RunConfigUpgrade("FilesUpgraded", GetNamedDirectory(KvrConfigFilesDir, false));
        RebuildHistoryMenu();
        if (!start.ConfigFileName.empty() && DeviceConfigHelper) {
            StartupTrace(QStringLiteral("open '%1'").arg(AnsiToUnicode(start.ConfigFileName)));
            DeviceConfigHelper->OpenConfigFile(start.ConfigFileName);
        }
    }

    const int exitCode = RunStartSwitches(arguments);

    if (start.EndAfterStartup) {
        StartupTrace(QStringLiteral("end after start-up: terminating"));
        unattended.reset();
        Application().ExitCode = exitCode;
        Application().Terminate();
        return;
    }

    if (IsFirstInstance) {
        if (DetailConfirmOptions::Instance().OnStartApp && services.EventSettingsOutOfDate()) {
            const int answer = ShowMessageBox(
                QStringLiteral("The current Event settings are out of date.\nDo you want to change the settings now ?"),
                ActiveWindowCaption(), MB_YESNO | MB_ICONINFORMATION);
            if (answer == IDYES)
                RunModal(&menuwindows::Details);
        }
        // What only the start-up needed goes back to the system.
        ReturnFreedHeapMemory();
        StartupTrace(QStringLiteral("start-up done"));
        if (ActionWalkEnabled())
            StartActionWalk(*this);
    } else {
        HandOverToFirstCopy();
    }
}

void TFormMain::SelectStartConnection(const std::string& name)
{
    if (name.empty())
        return;
    CDeviceConnectionMgr& connections = GetDeviceConnectionMgr();
    if (CDeviceConnectionInfo* found = connections.FindByName(name)) {
        connections.SetCurrentConnection(found);
    } else {
        ShowMessageBox(QStringLiteral("There is no connection with the name '%1'.\nYou should choose another connection.")
                           .arg(AnsiToUnicode(name)),
                       windowTitle(), MB_OK | MB_ICONINFORMATION);
    }
}

int TFormMain::RunStartSwitches(const std::vector<std::string>& arguments)
{
    int exitCode = 0;
    const auto notDone = [&exitCode](int code) {
        if (exitCode == 0)
            exitCode = code;
    };
    bool engineLogs = false;
    bool tellTales = false;
    for (const std::string& argument : arguments) {
        for (const CommandSwitch& found : ScanSwitches(argument)) {
            switch (found.Letter) {
            case 'l':
                StartupTrace(QStringLiteral("switch l: get logged data"));
                if (!RunRetrieval(RetrieveLoggedData | RetrieveEngineLogs | RetrieveTellTales, true))
                    notDone(kExitRetrievalNotDone);
                break;
            case 'p':
                if (IsFirstInstance && GetDeviceConfig() != nullptr) {
                    StartupTrace(QStringLiteral("switch p: print channel summary"));
                    PrintChannelSummary();
                } else {
                    StartupTrace(QStringLiteral("switch p skipped"));
                }
                break;
            case 's':
                if (IsFirstInstance && GetDeviceConfig() != nullptr) {
                    StartupTrace(QStringLiteral("switch s: send configuration"));
                    StartupTrace(QStringLiteral("send configuration"));
                    if (!DeviceConfigHelper->SendConfiguration())
                        notDone(kExitSendNotDone);
                } else {
                    StartupTrace(QStringLiteral("switch s skipped"));
                    notDone(kExitSendNotDone);
                }
                break;
            case 'u':
                if (IsFirstInstance) {
                    StartupTrace(QStringLiteral("switch u: update device firmware"));
                    StartupTrace(QStringLiteral("update device firmware"));
                    if (!FirmwareHelper || !FirmwareHelper->UpgradeFirmware(this))
                        notDone(kExitFirmwareNotDone);
                } else {
                    StartupTrace(QStringLiteral("switch u skipped"));
                    notDone(kExitFirmwareNotDone);
                }
                break;
            case 'e': engineLogs = true; break;
            case 't': tellTales = true; break;
            default: break;
            }
        }
    }

    if (engineLogs || tellTales) {
        const int flags = (engineLogs ? RetrieveEngineLogs : 0) | (tellTales ? RetrieveTellTales : 0);
        StartupTrace(QStringLiteral("retrieve flags=%1").arg(flags));
        std::unique_ptr<CLoggingRetrieve> retrieve = m_wiring.Logging->CreateLoggingRetrieve(flags);
        auto window = std::make_unique<TFormProgressSimple>(nullptr, true);
        IProgress* progress = window->GetProgress();
        {
            CNonBlockingModalDlgMgr dialog(std::move(window));
            retrieve->Run(progress, 0);
        }
        if (!retrieve->Succeeded())
            notDone(kExitRetrievalNotDone);
    }

    return exitCode;
}

void TFormMain::HandOverToFirstCopy()
{
    StartupTrace(QStringLiteral("second copy: handing the command line to the first copy"));
    std::vector<std::string> arguments = ToAnsiArguments(Arguments);
    const CommandLineStart start = ScanStartArguments(arguments);
    // The first copy runs in a folder of its own.
    if (!start.ConfigFileName.empty() && !IsAbsolutePath(start.ConfigFileName)) {
        for (std::string& argument : arguments) {
            if (argument == start.ConfigFileName) {
                argument = PathFromNativeText(QDir::currentPath()) + PathDelimiter + argument;
                break;
            }
        }
    }
    if (HandOverToOtherInstance(arguments)) {
        StartupTrace(QStringLiteral("second copy: the first copy took the command line"));
        Application().ExitCode = 0;
    } else {
        StartupTrace(QStringLiteral("second copy: the first copy could not be reached"));
        // Told on standard error at the end of a run nobody watches.
        std::optional<CUnattendedRun> unattended;
        if (start.EndAfterStartup)
            unattended.emplace();
        const QString title = QGuiApplication::applicationDisplayName();
        ShowMessageBox(title + QStringLiteral(" is already running, but the running copy could not be reached.\n")
                           + QStringLiteral("Nothing was handed to it; you should close it and try again."),
                       title, MB_OK | MB_ICONERROR);
        Application().ExitCode = kExitFirstCopyNotReached;
    }
    Application().Terminate();
}

void TFormMain::TakeHandedOverCommandLine(const std::vector<std::string>& arguments)
{
    // Work handed over while a window waits for an answer waits for it too.
    if (QApplication::activeModalWidget() != nullptr) {
        QTimer::singleShot(250, this, [this, arguments] { TakeHandedOverCommandLine(arguments); });
        return;
    }
    StartupTrace(QStringLiteral("handed over: %1 arguments").arg(arguments.size()));
    const CommandLineStart start = ScanStartArguments(arguments);
    // A run that is to end by itself still never waits for a person; this copy goes on.
    std::optional<CUnattendedRun> unattended;
    if (start.EndAfterStartup)
        unattended.emplace();
    SelectStartConnection(start.ConnectionName);
    ShowActiveConnection();
    if (!start.ConfigFileName.empty() && DeviceConfigHelper) {
        // As File > Open: the current configuration is saved or discarded first.
        if (DeviceConfigHelper->QueryOpenHandedOverFile()) {
            StartupTrace(QStringLiteral("open '%1'").arg(AnsiToUnicode(start.ConfigFileName)));
            const bool opened = DeviceConfigHelper->OpenConfigFile(start.ConfigFileName);
            StartupTrace(opened ? QStringLiteral("handed over: opened") : QStringLiteral("handed over: not opened"));
        } else {
            // The switches would have worked on the configuration kept.
            StartupTrace(QStringLiteral("handed over: open cancelled"));
            return;
        }
    }
    const int exitCode = RunStartSwitches(arguments);
    StartupTrace(QStringLiteral("handed over: done with %1").arg(exitCode));
}

void TFormMain::PrintChannelSummary()
{
    CDeviceConfig* config = GetDeviceConfig();
    if (config == nullptr)
        return;
    ConfigTreePtr tree = MakeConfigTree(*config, 1);
    if (!tree)
        return;
    SummaryPrintGeneratorPtr generator = m_wiring.Services->CreateChannelReportPrintGenerator(*tree);
    TFormPrintPreview preview(this, "Channel Summary", true, generator.get());
    preview.PrintWithoutPreview();
}

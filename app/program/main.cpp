// The program entry: the application object, its title and tag, the main
// window and the message loop.
#include "app/dialogs/application.h"
#include "app/dialogs/error_handler.h"
#include "app/shell/form_main.h"
#include "app/help/html_help.h"
#include "app/program/program_icon.h"
#include "app/shell/program_services.h"
#include "app/dialogs/startup_trace.h"
#include "calibration/editors/calibration_editor_windows.h"
#include "commssetup/comms_setup_services.h"
#include "commssetup/windows/comms_setup_windows.h"
#include "connections/aux_output_seam.h"
#include "connections/connections_windows.h"
#include "details/windows/details_windows.h"
#include "display/panel_studio_dbc_export.h"
#include "display/windows/form_hex_upgrade.h"
#include "display/windows/display_windows.h"
#include "foundation/prompt.h"
#include "foundation/version_info.h"
#include "logging/windows/logging_windows.h"
#include "maths/editors/maths_editor_windows.h"
#include "online/windows/online_windows.h"
#include "platform/ansi_text.h"
#include "platform/system_folders.h"
#include "platform/registry_check.h"
#include "setup/outputs/aux_outputs_settings.h"
#include "setup/setup_windows.h"
#include "shiftlights/shift_light_windows.h"
#include "telemetry/telemetry_windows.h"

#include <memory>

int main(int argc, char** argv)
{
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
        InstallStartupTracePrompts();
        StartupTrace(QStringLiteral("data folder '%1'").arg(AnsiToUnicode(ProgramDataFolder())));
        // Before anything reads a setting: a settings file that cannot serve
        // is put aside, and the user hears of it here.
        for (const QString& notice : CheckRegistryHives())
            ShowErrorMessage(notice, application.Title(), MB_OK | MB_ICONWARNING);
        InstallProgramServices();
        // The comms filer of every document kind and the import of older comms setup files.
        InstallCommsSetupServices();
        // Output modes load from files through the setup's factory.
        InstallSetupWindows();
        InstallMathsEditorWindows();
        // Saved configurations get their CAN database beside them.
        InstallPanelStudioDbcExporter();
        // The shift light module windows.
        InstallShiftLightWindows();
        // The connections editor, with the outputs setup's settings window for its output pins.
        InstallConnectionsWindows();
        SetAuxOutputSettingsWindow(
            [](IOutputPin* pin, QWidget* owner, CDeviceConfig*) { return EditAuxOutputSettings(pin, owner); });
        // The calibration windows a pin's calibration opens.
        InstallCalibrationEditorWindows();
        // The logging setup window.
        InstallLoggingWindows();
        // The telemetry setup.
        InstallTelemetryWindows();
        // The display module's firmware update of the slave senders.
        InstallDisplayModuleFirmwareUpdate();
        // The venue, vehicle and GPS coordinate editors the calculations windows open.
        InstallDetailsWindows();
        // The display setup, and its Panel Studio channels for the comms setup.
        InstallDisplayWindows();
        // The communications window.
        InstallCommsSetupWindows();
        // The online device windows.
        InstallOnlineWindows();

        auto mainForm = std::make_unique<TFormMain>(nullptr);
        application.Run();
        mainForm->hide();
        mainForm.reset();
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

#include "app/shell/program_services.h"

#include "app/controls/scroll_bar_style.h"
#include "app/controls/status_bar.h"
#include "app/shell/form_main.h"

#include "app/dialogs/startup_trace.h"
#include "app/dialogs/window_fit.h"
#include "calibration/editors/calibration_editor_windows.h"
#include "commssetup/comms_setup_services.h"
#include "connections/aux_output_seam.h"
#include "connections/connection_props.h"
#include "details/windows/event_details_windows.h"
#include "display/panel_studio_dbc_export.h"
#include "display/windows/form_hex_upgrade.h"
#include "display/windows/panel_studio_view.h"
#include "setup/outputs/aux_outputs_settings.h"
#include "setup/setup_services.h"

#include "app/shell/calibration_services.h"
#include "app/channels/channel_services.h"
#include "app/channels/kvr_channel_services.h"
#include "app/shell/config_check_reporter.h"
#include "app/dialogs/dialog_seam.h"
#include "app/dialogs/error_handler.h"
#include "app/dialogs/folder_browser.h"
#include "app/shell/memo_message_window.h"
#include "app/dialogs/odometer_password.h"
#include "app/shell/option_records.h"
#include "channels/dictionary/filer_messages.h"
#include "channels/dictionary/open_file_seam.h"
#include "comms/comms_messages.h"
#include "comms/connection_manager.h"
#include "comms/ip_discovery.h"
#include "config/document/config_messages.h"
#include "config/memo_message_seam.h"
#include "conversion/config_import.h"
#include "conversion/converter_chains.h"
#include "device/quarn_device.h"
#include "details/details_collection.h"
#include "details/details_services.h"
#include "discovery/network_discovery.h"
#include "firmware/firmware_waits.h"
#include "firmware/memo_close.h"
#include "logging/log_image.h"
#include "platform/socket_api.h"
#include "workflow/config_sender.h"
#include "workflow/dash_import_services.h"
#include "workflow/log_status_check.h"

#include <QCoreApplication>

#include <cstdio>

void SayDiscoveryUnreachable()
{
    const QString text = QString::fromLatin1(kDiscoveryUnreachableText);
    if (StartupTraceEnabled())
        StartupTrace(QStringLiteral("discovery: ") + text);
    else
        std::fprintf(stderr, "kvrmanager: %s\n", text.toUtf8().constData());
    // Also where the main window says what the program's state is; the
    // report comes from the discovery worker.
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            application,
            [text] {
                if (FormMain != nullptr)
                    FormMain->StatusBar->SetPanelText(0, text);
            },
            Qt::QueuedConnection);
}

namespace {

// Said once; the program goes on and lists the network's devices.
void SayBridgeRefused()
{
    const QString text = QString::fromLatin1(kBridgeRefusedText);
    if (StartupTraceEnabled())
        StartupTrace(QStringLiteral("discovery: ") + text);
    else
        std::fprintf(stderr, "kvrmanager: %s\n", text.toUtf8().constData());
}

} // namespace

void InstallProgramServices()
{
    // With the start-up trace on, prompts are answered and logged from the first.
    InstallStartupTracePrompts();
    // Process-wide objects many users share; each installer also lets a test
    // put its fake in their place for its own lifetime.
    // The IP drivers and the discovery client make their calls on the system's sockets.
    static SocketApi systemSockets;
    SetSocketApi(&systemSockets);
    // The options, the file manager's settings and the event details choose folders in the toolkit's dialog.
    static CFolderDialog folderDialog;
    SetFolderBrowserSeam(&folderDialog);
    // Channel files, firmware and dash configurations to import are chosen in the toolkit's dialog.
    static COpenFileDialog openFileDialog;
    SetOpenFileSeam(&openFileDialog);
    // The connection windows, the comms code, the sends and the firmware loaders share one list.
    SetDeviceConnectionMgr(&ProcessDeviceConnectionMgr());
    // The firmware and display module loaders wait on the event loop and the thread's sleep.
    static CProgramFirmwareWaits firmwareWaits;
    SetFirmwareWaits(&firmwareWaits);
    // The shell's dialogs read the locale channel file setting and show the channel summary frame.
    static CProgramChannelServices channelServices;
    SetChannelServices(&channelServices);
    // Printing: the process's own printer, made at the first print because
    // opening it asks the print system (SetPrinter is only for a test's printer).
    // Every window opens on its screen, at a size that fits it.
    CWindowFitter::Install();
    // Scroll bars show where their handle is: a list at its top reads so.
    InstallReadableScrollBars();
    // The channel files report through the error reporter's quiet mode too.
    SetFilerQuietMode(&IsQuietErrors, &AddQuietMessage);
    // The channel windows work on the KVR documents and their trees.
    InstallKvrChannelServices();
    // Files whose pins carry calibrations open through the calibration model.
    InstallCalibrationServices();
    // The logger's maintenance windows run through the shell's modal seam.
    SetMaintenanceWindowRunner(&ExecDialog);
    // The configuration code reports through the error reporter too, and
    // shows its long lists of conflicts in the memo message window.
    SetConfigMessageReporter(&ShowErrorMessage);
    static CShellConfigCheckReporter checkReporter;
    SetConfigCheckReporter(&checkReporter);
    static CMemoMessageWindowSeam memoMessages;
    SetMemoMessageSeam(&memoMessages);
    SetOdometerUnitsLookup(&ListedChannelUnits);
    // Older configuration files open through the families' version chains.
    InstallConverterChains();
    // Import Dash Configuration reads the dash loggers' files through them.
    InstallConfigImport();
    // and describes the new peripheral in the connections editor's window, over
    // a copy of the imported tree that the import drops afterwards.
    SetConnectionPropsWindow([](QWidget* owner, ISlaveDevicesMgr* manager, CDeviceConfig& document) {
        IQuarnDevice* described = nullptr;
        TFormKVRConnectionProps window(owner, &document, manager, &described, true, true, true);
        const bool accepted = ExecDialog(window) == QDialog::Accepted;
        if (described != nullptr)
            described->Destroy();
        return accepted ? ConnectionPropsAnswer::Ok : ConnectionPropsAnswer::Closed;
    });
    // Device communications report and ask through the error reporter.
    CommsErrorReporter commsReporter;
    commsReporter.ShowErrorMessage = &ShowErrorMessage;
    commsReporter.IsQuietErrors = &IsQuietErrors;
    commsReporter.AddQuietMessage = &AddQuietMessage;
    SetCommsErrorReporter(commsReporter);
    InstallDiscoveryServiceRegistry();
    // The discovery manager is the client library's, made at the first browse
    // (a test puts its own over it with SetIpDeviceDiscoveryManager).
    InstallNetworkDiscovery(&SayDiscoveryUnreachable, &SayBridgeRefused);
    // The configuration and telemetry code reach the details collections,
    // whose dialogs run through the shell's modal seam.
    InstallDetailsServices();
    SetDetailsDialogRunner(&ExecDialog);
    // A send writes the telemetry description into the telemetry options' folder.
    SetTelemetryMetadataPathSource([] { return TelemetryOptions::Instance().GetMetadataPath(); });
    // A send warns of logged data it would lose, as the logging code reads the log status.
    SetLogStatusCheck([](const std::uint8_t* status) { return HasRetrievableData(LogStatus::Decode(status)); });
    // The comms filer of every document kind and the import of older comms setup files.
    InstallCommsSetupServices();
    // Output modes load from files through the setup's factory; the setup's
    // windows that the calibration editors open.
    InstallSetupServices();
    // Saved configurations get their CAN database beside them.
    InstallPanelStudioDbcExporter();
    // The connections editor's output pins open the outputs setup's settings window.
    SetAuxOutputSettingsWindow(
        [](IOutputPin* pin, QWidget* owner, CDeviceConfig*) { return EditAuxOutputSettings(pin, owner); });
    // The calibration windows a pin's calibration opens.
    InstallCalibrationEditorWindows();
    // The display module's firmware update of the slave senders.
    InstallDisplayModuleFirmwareUpdate();
    // The venue, vehicle and GPS coordinate editors the logging and calculations code opens.
    InstallEventDetailsWindows();
    // The communications window asks the display setup's Panel Studio channels.
    InstallPanelStudioSeam();
    // Left at the program's own defaults, their installers only for tests'
    // fakes: the CAN interface opener and the USB-to-CAN library loader
    // (SetCanInterfaceOpener, SetLibraryLoader), the passive CAN search's
    // clock (SetDiscoveryClock), the display module's step channel list
    // (SetRqvStepChannelList), the telemetry device types
    // (SetTelemetryDeviceTypes) and the active channel dictionary
    // (SetChannelListFiler, which Simulate switches while it runs).
}

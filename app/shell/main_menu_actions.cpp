// What the main window's menu items and tool buttons do.
#include "app/shell/form_main.h"

#include "app/shell/about_box.h"
#include "app/dialogs/application.h"
#include "app/dialogs/dialog_seam.h"
#include "app/channels/edit_comments.h"
#include "app/help/html_help.h"
#include "app/shell/logging_services.h"
#include "firmware/kvrsyslog.h"
#include "firmware/main_form_firmware_helper.h"
#include "config/document/device_config_helper.h"
#include "device/device_config.h"
#include "app/shell/options_window.h"
#include "app/dialogs/progress_simple.h"
#include "app/dialogs/startup_trace.h"
#include "online/simulate/simulation_window.h"
#include "online/simulate/form_simulate_by_function.h"
#include "online/simulate/form_telemetry_by_function.h"
#include "app/channels/channel_options.h"
#include "app/controls/status_bar.h"
#include "app/shell/menu_windows.h"
#include "setup/bitcombine/form_bit_combine.h"
#include "logging/windows/form_retrieve_usb_log.h"
#include "online/windows/form_kvr_zero_sensors.h"
#include "foundation/file_utils.h"
#include "foundation/named_directories.h"
#include "foundation/nonblocking_modal_dlg_mgr.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "platform/paths.h"
#include "platform/system_folders.h"
#include "workflow/main_form_device_config_helper.h"
#include "workflow/transfer_support.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

#include <optional>

namespace {

// Carries out what the main window's menu items and tool buttons ask for. Most handlers are thin
// and forward to DeviceConfigHelper, the logging service in m_wiring or FirmwareHelper, or open
// one dialog. The shared paths sit in three runners: RunSetup passes a window to the helper's
// setup run, RunModal just executes it, and RunRetrieval runs a logger job under a progress window
// and reports to the status bar. Dialogs live only as long as their handler, except the simulation
// window, which stays in SimulateForm after the click and is tested by several handlers.
const char* const kReadMeFile = "readme.htm";
const char* const kReadMeWindowType = "ReleaseNotes";

} // namespace

// Needs both a configuration and the helper, and returns silently when either is absent. A maker
// may return null, which means there is nothing to show. The window stays owned here and is
// destroyed once RunSetupForm returns.
void TFormMain::RunSetup(WindowMaker make)
{
    CDeviceConfig* config = GetDeviceConfig();
    if (config == nullptr || !DeviceConfigHelper)
        return;
    std::unique_ptr<QDialog> window = make({this, config, DeviceConfigHelper.get()});
    if (window)
        DeviceConfigHelper->RunSetupForm(window.get(), false);
}

// Unlike RunSetup, this runs without a loaded configuration: the pointers go to the maker
// unchecked, so a maker passed here must accept a null configuration or helper.
void TFormMain::RunModal(WindowMaker make)
{
    std::unique_ptr<QDialog> window = make({this, GetDeviceConfig(), DeviceConfigHelper.get()});
    if (window)
        ExecDialog(*window);
}

// The flags are OR-ed together to choose which kinds of data are fetched in one run. The result is
// the retriever's own verdict, separate from whether a file was written.
bool TFormMain::RunRetrieval(int flags, bool cancellable)
{
    StartupTrace(QStringLiteral("retrieve flags=%1").arg(flags));
    std::unique_ptr<CLoggingRetrieve> retrieve = m_wiring.Logging->CreateLoggingRetrieve(flags);
    auto window = std::make_unique<TFormProgressSimple>(this, cancellable);
    // The pointer has to be taken before the window is moved into the dialog manager, because the
    // move leaves the local variable null. The window object itself stays where it is, so the
    // pointer remains good for the length of the block.
    IProgress* progress = window->GetProgress();
    {
        // The block ends the dialog before the status bar is written. The retriever is declared
        // outside it because its file name and result are still read afterwards.
        CNonBlockingModalDlgMgr dialog(std::move(window), this);
        retrieve->Run(progress, 0);
    }
    // Once the progress window is gone nothing else tells where the data
    // went; a click on the line opens the file's folder.
    const QString written = AnsiToUnicode(retrieve->WrittenLoggedDataFile());
    // An empty path means no file was written, and clearing the panel keeps a link from an earlier
    // run from lingering. Otherwise the text names the whole file while the link targets its
    // folder: for /logs/run1.dat the line shows that path and a click opens /logs.
    if (written.isEmpty())
        StatusBar->SetPanelText(0, QString());
    else
        StatusBar->SetPanelLink(0,
                                QStringLiteral("The logged data has been saved to '") + QDir::toNativeSeparators(written)
                                    + QStringLiteral("'."),
                                QUrl::fromLocalFile(QFileInfo(written).absolutePath()));
    return retrieve->Succeeded();
}

void TFormMain::ShowHelpTopic(int topic)
{
    ApplicationHelpContext(topic);
}

void TFormMain::MenuItemFileNewClick()
{
    DeviceConfigHelper->NewConfiguration();
}

void TFormMain::MenuItemFileOpenClick()
{
    DeviceConfigHelper->OpenConfigurationDialog();
}

void TFormMain::MenuItemFileSaveClick()
{
    DeviceConfigHelper->Save();
}

void TFormMain::MenuItemFileSaveAsClick()
{
    DeviceConfigHelper->SaveAs();
}

void TFormMain::MenuItemEditDetailsClick()
{
    RunModal(&menuwindows::Details);
}

void TFormMain::MenuItemCheckSourceChannelsClick()
{
    CDeviceConfig* config = GetDeviceConfig();
    if (config == nullptr)
        return;
    // The message confirms success only; when the check returns false, this handler adds nothing.
    if (config->GetHelper()->CheckChannels(true))
        ShowMessageBox(QStringLiteral("All channels are generated."), QStringLiteral("Check channels"),
                       MB_OK | MB_ICONINFORMATION);
}

void TFormMain::MenuItemEditConfigCommentsClick()
{
    CDeviceConfig* config = GetDeviceConfig();
    if (config == nullptr)
        return;
    TFormEditComments window(config, this);
    DeviceConfigHelper->RunSetupForm(&window, false);
}

void TFormMain::MenuItemViewChannelsClick()
{
    RunSetup(&menuwindows::ViewChannels);
}

void TFormMain::MenuItemImportFromUSBClick()
{
    TFormRetrieveUSBLog window(this);
    if (ExecDialog(window) != QDialog::Accepted)
        return;
    // The dialog object outlives its own execution, so the chosen drive and the erase option can
    // still be read from it after it was accepted.
    m_wiring.Logging->RetrieveUsbLog(this, window.DrivePath(), window.EraseAfterRetrieve());
}

void TFormMain::MenuItemConvertLoggingImageClick()
{
    QFileDialog dialog(this, QStringLiteral("Open Image File"),
                       NativePathText(GetNamedDirectory(LoggingImagesDir, true)));
    dialog.setObjectName(QStringLiteral("OpenDialogImage"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Logging Image Files (logimage.*)"), QStringLiteral("All Files (*.*)")});
    dialog.selectNameFilter(QStringLiteral("Logging Image Files (logimage.*)"));
    // The list is tested as well as the result, since first() must not be called on an empty list.
    if (ExecDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const std::string fileName = PathFromNativeText(dialog.selectedFiles().first());

    std::unique_ptr<CLoggingRetrieve> retrieve =
        m_wiring.Logging->CreateLoggingRetrieve(RetrieveLoggedData | RetrieveEngineLogs | RetrieveTellTales);
    auto window = std::make_unique<TFormProgressSimple>(this, true);
    IProgress* progress = window->GetProgress();
    // Held in an optional so the catch block can close the progress window early. On success it
    // closes at the end of the function, before the retriever, which was declared earlier, is
    // destroyed.
    std::optional<CNonBlockingModalDlgMgr> shown;
    shown.emplace(std::move(window), this);
    try {
        retrieve->ConvertImageFile(fileName, std::string(), progress);
    } catch (const Exception& exception) {
        // Takes the progress window down first so that it is not still open behind the error
        // message.
        shown.reset();
        ShowMessageBox(exception.Message(), AnsiToUnicode(retrieve->GetOperationTitle()), MB_OK | MB_ICONERROR);
    }
}

void TFormMain::MenuItemExitClick()
{
    // Goes through the window's normal close event, so leaving by the menu obeys the same rules as
    // closing the window itself.
    close();
}

// Fetches all three kinds of data in one cancellable run, whereas the tell-tale and engine log
// items each fetch one kind and pass false for cancelling.
void TFormMain::MenuItemLoggingRetrieveClick()
{
    RunRetrieval(RetrieveLoggedData | RetrieveEngineLogs | RetrieveTellTales, true);
}

void TFormMain::MenuItemSendConfigurationToDashClick()
{
    StartupTrace(QStringLiteral("send configuration"));
    // The send tells the status bar what it did (ShowSendOutcome).
    DeviceConfigHelper->SendConfiguration();
}

// Writes to the same panel as RunRetrieval, so a send outcome replaces the link to the last saved
// log file.
void TFormMain::ShowSendOutcome(const QString& text)
{
    StatusBar->SetPanelText(0, text);
}

void TFormMain::MenuItemGetDashConfigurationClick()
{
    DeviceConfigHelper->GetConfiguration();
}

void TFormMain::MenuItemZeroSensorsClick()
{
    // The flag is copied out so the zeroing window is already destroyed when SensorsZeroed asks
    // its question.
    bool updated = false;
    {
        TFormKVRZeroSensors window(this, DeviceConfigHelper.get());
        DeviceConfigHelper->RunSetupForm(&window, true);
        updated = window.ChangesMade();
    }
    if (updated)
        SensorsZeroed();
}

void TFormMain::SensorsZeroed()
{
    const int answer = ShowMessageBox(
        QStringLiteral("Zeroing the sensors has updated the sensor calibrations in the current configuration file.\n"
                       "You must send the configuration to the Device for the changes to take effect.\n\n"
                       "Do you want to send the configuration now ?"),
        windowTitle(), MB_YESNO | MB_ICONINFORMATION);
    // Yes takes the same route as the menu item. With any other answer the new calibrations stay
    // in the configuration without being sent.
    if (answer == IDYES)
        MenuItemSendConfigurationToDashClick();
}

void TFormMain::MenuItemReferenceLapClick()
{
    RunModal(&menuwindows::SetReferenceLap);
}

// Has the arguments and result that MenuItemMonitorChannelsClick expects of m_wiring.Monitor, and
// hides the concrete telemetry window behind the interface.
std::unique_ptr<ISimulationWindow> MakeMonitorWindow(QWidget* owner, const SimulateDevice& device)
{
    return std::make_unique<TFormTelemetryByFunction>(owner, device);
}

void TFormMain::MenuItemMonitorChannelsClick()
{
    try {
        std::unique_ptr<ISimulationWindow> window = m_wiring.Monitor(this, m_wiring.Simulate);
        if (!window)
            return;
        window->SetMainForm(this, DeviceConfigHelper.get());
        WatchSimulationClose(*window);
        // The main form and the close watch are attached before the device is read. If the read
        // returns false, the window is dropped without being shown.
        if (window->ReadDeviceConfiguration()) {
            // The interface does not promise a dialog; the cast gives null for any other widget,
            // and then nothing is executed.
            if (auto* dialog = qobject_cast<QDialog*>(window->Window()))
                ExecDialog(*dialog);
        }
    } catch (...) {
        // The window has told the user what went wrong.
    }
}

void TFormMain::MenuItemSimulateClick()
{
    // At most one simulation window exists at a time, so a second click raises the open one
    // instead of reading the device again.
    if (SimulateForm) {
        BringSimulationForward();
    } else {
        try {
            SimulateForm.reset();
            // Kept in the member because show() returns at once and the window must outlive this
            // handler. A failed read or an exception resets it, so that a set SimulateForm keeps
            // meaning that a simulation is open.
            SimulateForm = std::make_unique<TFormSimulateByFunction>(nullptr, m_wiring.Simulate);
            SimulateForm->SetMainForm(this, DeviceConfigHelper.get());
            WatchSimulationClose(*SimulateForm);
            if (SimulateForm->ReadDeviceConfiguration())
                SimulateForm->Window()->show();
            else
                SimulateForm.reset();
        } catch (...) {
            // The window reports its own messages and aborts silently.
            SimulateForm.reset();
        }
    }
    // These refreshes run on every path, including a failed start and a window that was merely
    // brought forward.
    UpdateMenuState();
    RefreshChannelCheckStatus();
    ShowActiveConnection();
}

void TFormMain::MenuItemCloseSimulateClick()
{
    if (!SimulateForm)
        return;
    BringSimulationForward();
    // SimulateForm is not reset here: a Qt window may refuse a close request, and the member must
    // then still own it.
    SimulateForm->Window()->close();
}

void TFormMain::MenuItemGetTellTalesClick()
{
    RunRetrieval(RetrieveTellTales, false);
}

void TFormMain::MenuItemEngineLogRetrieveClick()
{
    RunRetrieval(RetrieveEngineLogs, false);
}

void TFormMain::MenuItemSystemLogRetrieveClick()
{
    CKVRSysLogRetriever retriever;
    retriever.Retrieve(this);
}

void TFormMain::MenuItemClearLogNoDownloadClick()
{
    const int answer = ShowMessageBox(
        QStringLiteral("WARNING: This will delete all logged data from the currently connected ") + QStringLiteral("KVR")
            + QStringLiteral(".\nIf this data has not already been unloaded it will be permanantly lost after this "
                             "operation.\n\nDo you want to proceed ?"),
        QStringLiteral("Erase logged data without unloading"), MB_YESNO | MB_ICONWARNING);
    // Anything but an explicit Yes leaves before a retriever is even created. The erase below has
    // no Run before it, so nothing is saved first.
    if (answer != IDYES)
        return;
    std::unique_ptr<CLoggingRetrieve> retrieve =
        m_wiring.Logging->CreateLoggingRetrieve(RetrieveLoggedData | RetrieveEngineLogs | RetrieveTellTales);
    auto window = std::make_unique<TFormProgressSimple>(this, false);
    IProgress* progress = window->GetProgress();
    std::optional<CNonBlockingModalDlgMgr> shown;
    shown.emplace(std::move(window), this);
    try {
        retrieve->EraseLoggingMemory(progress);
    } catch (const Exception& exception) {
        // Erase has no retry loop of its own: a failure to reach the logger ends here.
        shown.reset();
        ShowMessageBox(exception.Message(), AnsiToUnicode(retrieve->GetOperationTitle()), MB_OK | MB_ICONERROR);
    }
}

void TFormMain::MenuItemResetBeaconDefinitionsClick()
{
    DeviceConfigHelper->ResetPushButtonBeacons();
}

void TFormMain::MenuItemUpgradeHEXClick()
{
    StartupTrace(QStringLiteral("update device firmware"));
    // FirmwareHelper may be empty, in which case the click leaves only the trace entry.
    if (FirmwareHelper)
        FirmwareHelper->UpgradeFirmware(this);
}

void TFormMain::MenuItemEditChannelsClick()
{
    CDeviceConfig* config = GetDeviceConfig();
    if (config == nullptr)
        return;
    // The main window offers the channels its configuration refers to.
    TFormChannelOptions window(config, this, true);
    // Executed directly and not through RunSetupForm, so this handler itself passes the change on
    // to the helper.
    ExecDialog(window);
    // Changed channels count whatever button closed the window.
    if (window.ChangesMade())
        DeviceConfigHelper->SetModified(true);
}

void TFormMain::MenuItemConnectionSettingsClick()
{
    RunModal(&menuwindows::DashConnections);
    // RunModal does not report how the dialog ended, so the menu and the connection display are
    // refreshed even after a cancel.
    UpdateMenuState();
    ShowActiveConnection();
}

void TFormMain::MenuItemOptionsClick()
{
    TFormOptions options(this);
    // A close request counts only when the options were accepted.
    if (ExecDialog(options) == QDialog::Accepted && options.CloseRequested())
        close();
}

void TFormMain::MenuItemHelpTopicsClick()
{
    // Does nothing while a simulation window is open.
    if (!SimulateForm)
        ApplicationHelpCommand(HELP_FINDER, 0);
}

void TFormMain::MenuItemReadMeClick()
{
    const std::string path = AppendPathName(ProgramDataFolder(), kReadMeFile);
    // The notes open in the program's own viewer: no outside browser is needed.
    if (QFileInfo(AnsiToUnicode(path)).isFile()) {
        // A missing file and an absent help viewer both fall through to the same error message,
        // which names the full path that was tried.
        if (CQrnHtmlHelp* help = CQrnHtmlHelp::Instance()) {
            help->ShowDocument(path, kReadMeWindowType);
            return;
        }
    }
    ShowMessageBox(QStringLiteral("Could not open ") + AnsiToUnicode(path) + QStringLiteral("\n\n") +
                       QStringLiteral("Ensure that ") + Application().Title() +
                       QStringLiteral(" is installed correctly."),
                   windowTitle(), MB_OK | MB_ICONERROR);
}

void TFormMain::MenuItemAboutClick()
{
    // Receives a plain pointer that is null when there is no firmware helper; ownership stays with
    // the main window.
    TFormAbout about(this, FirmwareHelper.get());
    ExecDialog(about);
}

void TFormMain::MenuItemSetupBitCombineClick()
{
    CDeviceConfig* config = GetDeviceConfig();
    if (config == nullptr)
        return;
    // Shown without the setup run: its changes go straight into the image.
    TFormBitCombine window(config, this);
    ExecDialog(window);
}

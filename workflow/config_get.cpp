/*
 * Fetches the logger's configuration and makes it the current one, and clears the push-button
 * beacons on request. A get settles unsaved work, checks the read password over a connection of
 * its own, reads into a new document, reports the outcome and, once any confirmation is given,
 * replaces the document in m_current. Until that step the loaded document stays in place, so a
 * refusal or a failed transfer does not lose it. The password check and the beacon reset share a
 * retry loop in which the exception handler decides whether to try again.
 */
#include "workflow/config_get.h"
#include "workflow/config_open_save.h"
#include "workflow/current_configuration.h"

#include "comms/dash_comms.h"
#include "comms/dash_comms_exception_handler.h"
#include "comms/memory_areas.h"
#include "config/document/device_config_helper.h"
#include "config/document/device_config_t.h"
#include "config/file/device_config_filer.h"
#include "device/hardware_types.h"
#include "foundation/file_utils.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "workflow/config_send_recv.h"
#include "workflow/config_workflow_shell.h"
#include "workflow/main_form_view.h"
#include "workflow/transfer_support.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <array>
#include <memory>
#include <optional>

namespace {

const QString kProduct = QString::fromLatin1(kProductName);
const QString kResetCaption = QStringLiteral("Reset Push-Button Beacons");

// The logger's comms as the main window's commands open them: with the
// connection's wait window and its identity remembered.
std::unique_ptr<CDashComms> ConnectLogger()
{
    auto comms = std::make_unique<CDashComms>(kDashCommsInteractive | kDashCommsRememberIdentity, nullptr,
                                              std::set<eHALT_REASON>{});
    // The throw leaves the caller's pointer empty, so a further try would connect anew instead of
    // using the wrong device.
    if (!comms->IsExpectedDeviceType())
        throw CCommsBadDeviceException();
    return comms;
}

// The hourglass while the beacon reset talks to the logger.
class WaitCursor {
public:
    // Qt stacks override cursors, so each set needs its own restore; the destructor gives it on
    // every return from the retry loop.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

void CConfigGet::GetConfiguration()
{
    bool go = SettleUnsavedWorkBeforeGet();
    if (go)
        go = CheckReadPassword();
    if (go) {
        auto newDoc = std::make_unique<CDeviceConfigT<Dev_WFT>>();
        auto reader = std::make_unique<CxQVDeviceConfigSendRecv>(newDoc.get());
        std::uint16_t result = 0;
        std::string fileName;
        std::optional<bool> displayMode;
        if (reader) {
            // The lambda writes to locals by reference and they are read right afterwards, so the
            // shell must not return before the work is done.
            m_current.Shell.RunWithProgressWindow(m_current.MainForm.GetOwnerWidget(), "Connecting...", [&](IProgress* progress) {
                result = reader->GetConfiguration(progress, &fileName);
            });
            // Has to be taken before the reader goes. The reader was built on a bare pointer to
            // the new document, so it is released before that document is handed on.
            displayMode = reader->LoadedDisplayModuleMode();
            reader.reset();
        }
        // Zero means that no configuration was obtained: the current one stays, and just the
        // window state is refreshed below.
        if (result != 0) {
            const bool named = ReportGetResult(result, fileName);
            m_current.SelectConfigurationVehicle(*newDoc);
            // Read from the logger or found on disk, the configuration
            // waits for the venue and vehicle to be confirmed; declined, the
            // one before stays.
            if (!m_current.Shell.ConfirmDetailsOnGetConfig()
                || m_current.Shell.RunDetailsForm(m_current.MainForm.GetOwnerWidget())) {
                m_current.Document = std::move(newDoc);
                // The file now current brings its display-module mode, as File › Open does;
                // from now on the document's mode is the process's.
                if (displayMode)
                    DisplayModuleMode = *displayMode;
                if (CDeviceConfigFiler* filer = m_current.Document->GetFiler())
                    filer->ForgetCarriedDisplayMode();
                // A configuration read from the logger is unsaved work; the
                // identical file on disk is not.
                m_current.Modified = (result & kConfigFromMatchingFile) == 0;
                // A name that belongs to a differing file is dropped here, so the new
                // configuration is not tied to that file.
                m_current.SetCurrentFileName(named ? fileName : std::string());
            }
        }
    }
    // Runs after a refusal too, since settling the old work may already have changed the state
    // shown.
    m_current.MainForm.RefreshState();
}

bool CConfigGet::SettleUnsavedWorkBeforeGet()
{
    // Stays empty when no question is needed. The order of the cases matters: a protected file is
    // tested before the plain save, so its changes lead to a question and not to an overwrite.
    QString text;
    if (m_current.HasUnsavedUnnamedConfiguration()) {
        text = QStringLiteral("The currently loaded configuration has not been saved to a file.\n")
            + QStringLiteral("Before you can get the configuration from the ") + kProduct
            + QStringLiteral(" you must choose to save the configuration to a file or to discard the configuration.");
    } else if (m_current.Modified && CConfigOpenSave::IsProtectedFile(m_current.FileName)) {
        text = QStringLiteral("The currently loaded configuration belongs to a file that may not be overwritten.\n")
            + QStringLiteral("Before you can get the configuration from the ") + kProduct
            + QStringLiteral(" you must choose to save the changes to a file or to discard the changes.");
    } else if (m_current.Modified) {
        m_openSave.SaveToFile(m_current.FileName);
    }
    if (text.isEmpty())
        return true;
    switch (m_openSave.AskSaveOrDiscard(text)) {
    case IDYES:
        // Choosing to save lets the get go on only if SaveAs returns true; discarding falls to the
        // default case and goes on at once.
        return m_openSave.SaveAs();
    case IDCANCEL:
        return false;
    default:
        return true;
    }
}

bool CConfigGet::CheckReadPassword()
{
    std::array<std::uint8_t, kFunctionPasswordsSize> table{};
    // Handler and connection sit outside the loop: a retry reuses a connection already open, and
    // one handler sees the successive failures.
    CPWCommsExceptionHandler handler("Get Configuration", 4);
    std::unique_ptr<CDashComms> comms;
    for (;;) {
        try {
            if (!comms)
                comms = ConnectLogger();
            comms->GetSerialNumber();
            RequireWholeTransfer(comms->ReadSwapped(table.data(), kFunctionPasswordsSize,
                                                    MemoryArea::FunctionPasswords, 0),
                                 kFunctionPasswordsSize);
            // Called inside the try because it is given the live connection too: a CCommsException
            // from it can lead to a fresh read of the table.
            return m_current.Shell.CheckReadConfigPassword(table.data(), *comms);
        } catch (const CCommsException& e) {
            // The pointer is null when connecting itself failed. False from the handler ends the
            // get, true starts the loop again.
            if (!handler.HandleForDevice(e, comms.get()))
                return false;
        }
    }
}

// Tells the user what was found and returns whether fileName stays as the current name.
bool CConfigGet::ReportGetResult(std::uint16_t result, const std::string& fileName)
{
    const QString title = AnsiToUnicode(ExtractFileTitle(fileName));
    const QFileInfo file(AnsiToUnicode(fileName));
    // Tested first, because the matching file exists on disk as well and would otherwise be
    // reported as changed.
    if (result & kConfigFromMatchingFile) {
        ShowMessageBox(QStringLiteral("A configuration with the name '") + title
                           + QStringLiteral("' exists on disk.\nThis configuration file exactly matches the "
                                            "configuration in the ")
                           + kProduct + QStringLiteral(".\n\n'") + title
                           + QStringLiteral("' has been loaded from the file on disk."),
                       QStringLiteral("Matching configuration file found on disk"), MB_OK | MB_ICONINFORMATION);
        return true;
    }
    if (!fileName.empty() && file.exists()) {
        // A hidden file counts as existing too; the message says so because the user may not see
        // it in the folder.
        ShowMessageBox(QStringLiteral("The configuration retrieved from the ") + kProduct + QStringLiteral(" '") + title
                           + QStringLiteral("' has the same name as a ")
                           + (file.isHidden() ? QStringLiteral("hidden ") : QString())
                           + QStringLiteral("file on disk but the contents do not match.\n\nThe configuration "
                                            "retrieved from the ")
                           + kProduct + QStringLiteral(" has been loaded as an unnamed file."),
                       QStringLiteral("File on disk has changed"), MB_OK | MB_ICONWARNING);
        return false;
    }
    if (fileName.empty()) {
        ShowMessageBox(QStringLiteral("A configuration without a name has been retrieved from the ") + kProduct
                           + QStringLiteral(".\n\nThe configuration retrieved from the ") + kProduct
                           + QStringLiteral(" has been loaded as an unnamed file."),
                       QStringLiteral("New configuration retrieved"), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    // The name is kept although no such file is on disk yet; GetConfiguration marks the
    // configuration as modified in this case.
    ShowMessageBox(QStringLiteral("A configuration with the name '") + title + QStringLiteral("' has been retrieved from the ")
                       + kProduct + QStringLiteral(".\nThere is no file on disk matching this configuration.\n\n"
                                                   "The configuration retrieved from the ")
                       + kProduct + QStringLiteral(" has been loaded as the current file."),
                   QStringLiteral("New configuration retrieved"), MB_OK | MB_ICONINFORMATION);
    return true;
}

void CConfigGet::ResetPushButtonBeacons()
{
    // Any answer but Yes leaves before a connection is opened.
    if (ShowMessageBox(QStringLiteral("Are you sure you want to reset all push-button beacon coordinates in the dash ?"),
                       kResetCaption, MB_YESNO | MB_ICONWARNING)
        != IDYES)
        return;
    WaitCursor wait;
    CPWCommsExceptionHandler handler("Reset Push-Button Beacons", 4);
    std::unique_ptr<CDashComms> comms;
    for (;;) {
        try {
            if (!comms)
                comms = ConnectLogger();
            const std::array<std::uint8_t, kBeaconSize> zeros{};
            // Every try writes the same zeros to the same offset, so repeating it after a partial
            // write ends in the same state.
            RequireWholeTransfer(comms->Write(zeros.data(), kBeaconSize, MemoryArea::Records, kBeaconOffset),
                                 kBeaconSize);
            ShowMessageBox(QStringLiteral("All push-button beacon coordinates in the dash have been reset."),
                           kResetCaption, MB_OK | MB_ICONINFORMATION);
            return;
        } catch (const CCommsException& e) {
            if (!handler.HandleForDevice(e, comms.get()))
                return;
        }
    }
}

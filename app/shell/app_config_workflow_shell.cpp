/*
 * Carries out the configuration workflow's requests with the program's own windows, options and
 * error reporter. Most methods pass the call straight on; the file dialogs share their filter
 * setup and result handling, and modal windows go through ExecDialog. The two progress windows are
 * handed to a non-blocking modal manager, so the work goes on while they show. The shell object
 * keeps no state of its own.
 */
#include "app/shell/app_config_workflow_shell.h"

#include "app/dialogs/dialog_seam.h"
#include "app/dialogs/error_handler.h"
#include "app/files/file_dialogs.h"
#include "app/dialogs/function_password.h"
#include "app/dialogs/new_config.h"
#include "app/shell/option_records.h"
#include "app/dialogs/progress_multi.h"
#include "app/dialogs/progress_simple.h"
#include "comms/device_comms.h"
#include "details/detail_confirm_options.h"
#include "details/event_details.h"
#include "foundation/named_directories.h"
#include "foundation/nonblocking_modal_dlg_mgr.h"

#include <memory>

namespace {

void ApplyFilters(TFormFileManager& dialog, const ConfigFileDialogSetup& setup)
{
    // An empty pattern means the file type has no such format, and the dialog is left without that
    // filter.
    if (!setup.OldFormatPattern.isEmpty())
        dialog.SetOldFormatFilter(setup.OldFormatDescription, setup.OldFormatPattern);
    if (!setup.CompatiblePattern.isEmpty())
        dialog.SetCompatibleFormatFilter(setup.CompatibleDescription, setup.CompatiblePattern);
}

bool RunFileDialog(TFormFileManager& dialog, std::string& fileName)
{
    // An accepted dialog with an empty name counts as cancelled. fileName is written only on
    // success, so the caller's value survives a cancel.
    if (ExecDialog(dialog) != QDialog::Accepted || dialog.FileName.empty())
        return false;
    fileName = dialog.FileName;
    return true;
}

// The personal folder's place in the file manager's list.
constexpr int kPersonalLocation = 1;

} // namespace

bool CAppConfigWorkflowShell::RunOpenDialog(QWidget* owner, const ConfigFileDialogSetup& setup,
                                            std::string& fileName)
{
    CQrnOpenDialog dialog(owner, setup.TypeTitle, setup.SharedFolder, setup.PersonalFolder, setup.Extension);
    ApplyFilters(dialog, setup);
    return RunFileDialog(dialog, fileName);
}

bool CAppConfigWorkflowShell::RunSaveDialog(QWidget* owner, const ConfigFileDialogSetup& setup,
                                            std::string& fileName)
{
    CQrnSaveDialog dialog(owner, setup.TypeTitle, setup.SharedFolder, setup.PersonalFolder, setup.Extension);
    ApplyFilters(dialog, setup);
    // Only saving starts from a suggested name, placed in the personal folder.
    dialog.SetInitialSelection(setup.InitialSelection, kPersonalLocation);
    return RunFileDialog(dialog, fileName);
}

bool CAppConfigWorkflowShell::RunNewConfigDialog(QWidget*, const std::string& templatePattern,
                                                 std::string& templateFileName)
{
    // Owned by the application, as the window always was.
    TFormNewConfig form(nullptr, templatePattern);
    if (ExecDialog(form) != QDialog::Accepted)
        return false;
    // Read while the form still exists; after a cancel templateFileName stays as it was.
    templateFileName = form.TemplateFileName();
    return true;
}

int CAppConfigWorkflowShell::ExecModal(QDialog& form)
{
    return ExecDialog(form);
}

// The global function is called with a leading :: because the bare name would find this member and
// recurse without end. The same holds for IsQuietErrors and AddQuietMessage.
void CAppConfigWorkflowShell::ShowErrorMessage(const QString& text, const QString& caption, unsigned flags)
{
    ::ShowErrorMessage(text, caption, flags);
}

bool CAppConfigWorkflowShell::IsQuietErrors()
{
    return ::IsQuietErrors();
}

bool CAppConfigWorkflowShell::WarnSurplusDevices()
{
    return NotificationOptions::Instance().WarnSurplusDevices;
}

void CAppConfigWorkflowShell::AddQuietMessage(const QString& text)
{
    ::AddQuietMessage(text);
}

bool CAppConfigWorkflowShell::IsInSharedConfigFolder(const std::string& path)
{
    // Differs from IsInConfigFolders only in the last argument, where -1 stands in place of the
    // KvrConfigFilesDir folder.
    return IsInFileManagerFolders(path, QuarnKvrConfigFilesDir, -1);
}

bool CAppConfigWorkflowShell::IsInConfigFolders(const std::string& path)
{
    return IsInFileManagerFolders(path, QuarnKvrConfigFilesDir, KvrConfigFilesDir);
}

bool CAppConfigWorkflowShell::MergeChannelsOnSave()
{
    return ChannelFileOptions::Instance().WriteUserChannels;
}

bool CAppConfigWorkflowShell::CheckReadConfigPassword(const std::uint8_t* table, CDeviceComms& comms)
{
    // The general function check below, fixed to reading the configuration.
    return CheckFunctionPassword(kFunctionReadConfiguration, table, comms);
}

bool CAppConfigWorkflowShell::CheckFunctionPassword(int function, const std::uint8_t* table, CDeviceComms& comms)
{
    return CheckDeviceFunctionPassword(function, table, comms);
}

// True lets the send go on. Quiet mode is tested first, so an unattended send opens no window
// whatever the option says; the serial number plays no part.
bool CAppConfigWorkflowShell::CheckSendDetails(QWidget* owner, std::uint32_t)
{
    // Unattended sends wait for no one.
    if (::IsQuietErrors() || !DetailConfirmOptions::Instance().OnSendCfg)
        return true;
    return GetEventDetails().ConfirmDetails(owner, kDetailsVenue | kDetailsVehicle, {});
}

namespace {

// The multi-stage window, shown through the non-blocking modal manager.
class CSendProgressWindow : public ISendProgressWindow {
public:
    explicit CSendProgressWindow(QWidget* owner) : m_window(std::make_unique<TFormProgressMulti>(owner))
    {
        // Show moves m_window away and leaves it null, so this plain pointer is what AddStage and
        // SetOperation use both before and after.
        m_form = m_window.get();
    }
    IProgress* AddStage(const std::string& name) override { return m_form->AddStage(name); }
    void SetOperation(const std::string& text) override { m_form->SetOperation(text); }
    void Show() override
    {
        // A second Show finds m_window empty and does nothing.
        if (m_window)
            m_shown = std::make_unique<CNonBlockingModalDlgMgr>(std::move(m_window), nullptr);
    }

private:
    // Held until shown, then the manager's; the rows live as long as it.
    std::unique_ptr<TFormProgressMulti> m_window;
    TFormProgressMulti* m_form;
    std::unique_ptr<CNonBlockingModalDlgMgr> m_shown;
};

} // namespace

std::unique_ptr<ISendProgressWindow> CAppConfigWorkflowShell::CreateSendProgressWindow(QWidget* owner)
{
    return std::make_unique<CSendProgressWindow>(owner);
}

bool CAppConfigWorkflowShell::ConfirmDetailsOnGetConfig()
{
    return DetailConfirmOptions::Instance().OnGetConfig;
}

bool CAppConfigWorkflowShell::RunDetailsForm(QWidget* owner)
{
    // Asks whatever the options say; ConfirmDetailsOnGetConfig gives the user's choice separately.
    return GetEventDetails().ConfirmDetails(owner, kDetailsVenue | kDetailsVehicle, {});
}

void CAppConfigWorkflowShell::RunWithProgressWindow(QWidget* owner, const std::string& operation,
                                                    const std::function<void(IProgress* progress)>& work)
{
    auto window = std::make_unique<TFormProgressSimple>(owner, false);
    window->SetOperation(operation);
    // Taken before the move, after which window is null. The pointer belongs to the window and
    // must not be used once work has returned.
    IProgress* progress = window->GetProgress();
    // A local object, so the manager is destroyed when work returns and also when it throws.
    CNonBlockingModalDlgMgr shown(std::move(window), nullptr);
    work(progress);
}

CAppConfigWorkflowShell& GetAppConfigWorkflowShell()
{
    // Built on the first call and shared by all callers from then on.
    static CAppConfigWorkflowShell shell;
    return shell;
}

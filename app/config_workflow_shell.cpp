/*
 * Carries out the configuration workflow's requests with the application's real dialogs, error
 * handler and option records. Most methods forward a single call and keep no state; the file
 * dialogs, the password check and the progress window also set up short-lived helper objects that
 * last for one call. Results come back through return values and, for chosen files, through a
 * string that is written only on success.
 */
#include "app/config_workflow_shell.h"

#include "app/dialog_seam.h"
#include "app/error_handler.h"
#include "app/file_dialogs.h"
#include "app/function_password.h"
#include "app/new_config.h"
#include "app/not_available.h"
#include "app/option_records.h"
#include "app/progress_simple.h"
#include "comms/device_comms.h"
#include "details/detail_confirm_options.h"
#include "foundation/named_directories.h"
#include "foundation/nonblocking_modal_dlg_mgr.h"

#include <memory>

namespace {

// The pattern decides whether a filter is set; a description without a pattern is ignored. Both
// filters are independent, so a setup may bring none, one or both.
void ApplyFilters(TFormFileManager& dialog, const ConfigFileDialogSetup& setup)
{
    if (!setup.OldFormatPattern.isEmpty())
        dialog.SetOldFormatFilter(setup.OldFormatDescription, setup.OldFormatPattern);
    if (!setup.CompatiblePattern.isEmpty())
        dialog.SetCompatibleFormatFilter(setup.CompatibleDescription, setup.CompatiblePattern);
}

// An accepted dialog with an empty name counts as cancelled. In both cases fileName keeps what the
// caller had in it.
bool RunFileDialog(TFormFileManager& dialog, std::string& fileName)
{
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
    // The filters have to be in place before RunFileDialog starts the modal loop.
    ApplyFilters(dialog, setup);
    return RunFileDialog(dialog, fileName);
}

bool CAppConfigWorkflowShell::RunSaveDialog(QWidget* owner, const ConfigFileDialogSetup& setup,
                                            std::string& fileName)
{
    CQrnSaveDialog dialog(owner, setup.TypeTitle, setup.SharedFolder, setup.PersonalFolder, setup.Extension);
    ApplyFilters(dialog, setup);
    // Only saving proposes a selection, and it does so in the personal folder; RunOpenDialog
    // leaves setup.InitialSelection unused.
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
    // Read while the form still exists; it is a local object and goes away on return. After a
    // cancel templateFileName stays untouched.
    templateFileName = form.TemplateFileName();
    return true;
}

int CAppConfigWorkflowShell::ExecModal(QDialog& form)
{
    return ExecDialog(form);
}

// The leading :: selects the free function. Without it the name would find this member and the
// call would recurse without end; the same holds for the other methods here that share a name with
// a free function.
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
    // The option is asked for on each call and not cached here, as in MergeChannelsOnSave and
    // ConfirmDetailsOnGetConfig.
    return NotificationOptions::Instance().WarnSurplusDevices;
}

void CAppConfigWorkflowShell::AddQuietMessage(const QString& text)
{
    ::AddQuietMessage(text);
}

void CAppConfigWorkflowShell::ShowNotAvailable(const QString& what)
{
    ::ShowNotAvailable(what);
}

void CAppConfigWorkflowShell::LogNotAvailable(const QString& what)
{
    ::LogNotAvailable(what);
}

bool CAppConfigWorkflowShell::IsInSharedConfigFolder(const std::string& path)
{
    // The -1 fills the place where IsInConfigFolders passes KvrConfigFilesDir, so that folder is
    // not named in this test.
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

namespace {

// An override code goes to the logger over the comms Get Configuration has open.
class CCommsMemoryWriter : public IDeviceMemoryWriter {
public:
    explicit CCommsMemoryWriter(CDeviceComms& comms) : m_comms(comms) {}
    void WriteSwapped(const std::uint8_t* data, int count, int area, int offset) override
    {
        // The interface has a signed offset and the comms an unsigned one, so offset must not be
        // negative: -1 would turn into 4294967295.
        m_comms.WriteSwapped(data, count, area, static_cast<std::uint32_t>(offset));
    }

private:
    // Not owned; the comms must outlive the writer.
    CDeviceComms& m_comms;
};

} // namespace

// Only a pointer arrives, so the caller must supply at least kFunctionPasswordTableBytes bytes.
// The writer lives on the stack and is valid just for the duration of the check.
bool CAppConfigWorkflowShell::CheckReadConfigPassword(const std::uint8_t* table, CDeviceComms& comms)
{
    CCommsMemoryWriter writer(comms);
    return CheckFunctionPassword(kFunctionReadConfiguration,
                                 FunctionPasswordTable::FromBytes(table, kFunctionPasswordTableBytes), 3, &writer,
                                 std::string(), true);
}

bool CAppConfigWorkflowShell::ConfirmDetailsOnGetConfig()
{
    return DetailConfirmOptions::Instance().OnGetConfig;
}

bool CAppConfigWorkflowShell::RunDetailsForm(QWidget*)
{
    ::ShowNotAvailable(QStringLiteral("Confirming the event details"));
    return false;
}

void CAppConfigWorkflowShell::RunWithProgressWindow(QWidget* owner, const std::string& operation,
                                                    const std::function<void(IProgress* progress)>& work)
{
    auto window = std::make_unique<TFormProgressSimple>(owner, false);
    window->SetOperation(operation);
    // Fetched before the move below, after which window is null.
    IProgress* progress = window->GetProgress();
    // Takes over the window and lives until the end of the method, so cleanup also happens when
    // work throws. The work runs synchronously and must not keep the progress pointer after it
    // returns.
    CNonBlockingModalDlgMgr shown(std::move(window), nullptr);
    work(progress);
}

CAppConfigWorkflowShell& GetAppConfigWorkflowShell()
{
    // Created on the first call and shared by all callers from then on.
    static CAppConfigWorkflowShell shell;
    return shell;
}

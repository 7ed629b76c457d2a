/*
 * Runs the configuration helper with nobody at the screen. WorkflowFixture redirects the named
 * folders to temporary ones, empties the stored history and then builds the helper over FakeView
 * and FakeShell. A test queues dialog answers and sets flags or hooks in the shell, calls the
 * helper, and reads the recorded calls afterwards. Answers are taken in the order queued: one too
 * few fails the test at the dialog, one too many in the fixture's destructor.
 */
#pragma once

// A main window and an application shell that record what the configuration
// helper asks of them and answer its dialogs from a script, and a fixture
// with its own configuration folders.
#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_t.h"
#include "config/file/device_config_filer.h"
#include "foundation/history_list.h"
#include "foundation/named_directories.h"
#include "foundation/registry_keys.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/scoped_named_directories.h"
#include "tests/workflow/transfer_test_support.h"
#include "workflow/config_workflow_shell.h"
#include "workflow/kvr_main_form_device_config_helper.h"
#include "workflow/main_form_view.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace workflowtest {

using KvrDocument = CDeviceConfigT<Dev_WFT>;

// Counts refreshes instead of flagging them, so a test can tell one from two. The caption is held
// as a window would hold it: what the helper sets, it reads back.
class FakeView : public IMainFormView {
public:
    QWidget* GetOwnerWidget() override { return nullptr; }
    QString GetApplicationTitle() override { return QStringLiteral("Quarn KVR Manager"); }
    QString GetCaption() override { return Caption; }
    void SetCaption(const QString& caption) override { Caption = caption; }
    void RefreshState() override { ++StateRefreshes; }
    void RefreshChannelCheckStatus() override { ++ChannelCheckRefreshes; }
    void RebuildHistoryMenu() override { ++HistoryRebuilds; }
    void ShowSendOutcome(const QString& text) override { SendOutcomes.push_back(text); }

    QString Caption = QStringLiteral("Quarn KVR Manager");
    int StateRefreshes = 0;
    int ChannelCheckRefreshes = 0;
    int HistoryRebuilds = 0;
    std::vector<QString> SendOutcomes;
};

struct ShownError {
    QString Text;
    QString Caption;
    unsigned Flags;
};

// Each dialog takes the next scripted answer: a file name, or none for Cancel.
// A dialog with no answer left fails the test.
class FakeShell : public IConfigWorkflowShell {
public:
    using Answer = std::optional<std::string>;

    bool RunOpenDialog(QWidget*, const ConfigFileDialogSetup& setup, std::string& fileName) override
    {
        // Recorded before the answer is taken, so the setup can be checked even when the dialog is
        // cancelled.
        OpenSetups.push_back(setup);
        return Take(OpenAnswers, "open", fileName);
    }
    bool RunSaveDialog(QWidget*, const ConfigFileDialogSetup& setup, std::string& fileName) override
    {
        SaveSetups.push_back(setup);
        return Take(SaveAnswers, "save", fileName);
    }
    bool RunNewConfigDialog(QWidget*, const std::string& pattern, std::string& templateFile) override
    {
        TemplatePatterns.push_back(pattern);
        return Take(NewAnswers, "new configuration", templateFile);
    }
    int ExecModal(QDialog& form) override
    {
        ++FormsShown;
        // The hook acts as the user inside the open form. The form counts as accepted whatever the
        // hook does.
        if (OnExec)
            OnExec(form);
        return QDialog::Accepted;
    }
    void ShowErrorMessage(const QString& text, const QString& caption, unsigned flags) override
    {
        Errors.push_back({text, caption, flags});
    }
    bool IsQuietErrors() override { return Quiet; }
    void AddQuietMessage(const QString& text) override { QuietMessages.push_back(text); }
    bool WarnSurplusDevices() override { return WarnSurplus; }
    // Compares the file's immediate folder: with a shared folder of /s, /s/a counts as inside and
    // /s/b/a does not.
    bool IsInSharedConfigFolder(const std::string& path) override { return FolderOf(path) == SharedFolder; }
    bool IsInConfigFolders(const std::string& path) override
    {
        return FolderOf(path) == SharedFolder || FolderOf(path) == PersonalFolder;
    }
    bool MergeChannelsOnSave() override { return MergeChannels; }
    bool CheckReadConfigPassword(const std::uint8_t* table, CDeviceComms&) override
    {
        // Copies 128 bytes, since the caller's table may be gone when the test looks; the caller
        // has to supply at least that many. CheckFunctionPassword appends to the same list, so an
        // index into PasswordTables need not match one into PasswordFunctions.
        PasswordTables.emplace_back(table, table + 128);
        return PasswordAccepted;
    }
    bool ConfirmDetailsOnGetConfig() override { return ConfirmDetails; }
    bool RunDetailsForm(QWidget*) override
    {
        ++DetailsForms;
        // Starts false, so a test that turns ConfirmDetails on gets a declined form unless it sets
        // this as well.
        return DetailsConfirmed;
    }
    void RunWithProgressWindow(QWidget*, const std::string& operation,
                               const std::function<void(IProgress*)>& work) override
    {
        ProgressOperations.push_back(operation);
        // Runs the work at once on the caller's thread, so its results are ready on return and its
        // exceptions pass through. Progress is null unless the test sets it.
        work(Progress);
    }
    bool CheckFunctionPassword(int function, const std::uint8_t* table, CDeviceComms&) override
    {
        PasswordFunctions.push_back(function);
        PasswordTables.emplace_back(table, table + 128);
        return PasswordAccepted;
    }
    bool CheckSendDetails(QWidget*, std::uint32_t serial) override
    {
        DetailSerials.push_back(serial);
        // Runs before the verdict is read, so the hook can still change SendDetailsOk.
        if (OnDetails)
            OnDetails();
        return SendDetailsOk;
    }
    // The rows outlive the window, so that a test reads them after the send.
    std::unique_ptr<ISendProgressWindow> CreateSendProgressWindow(QWidget*) override
    {
        // Each new window starts with empty lists. This destroys the earlier stages, so a pointer
        // from Stage() must not be used after the next send opens its window. WindowsShown keeps
        // counting.
        StageNames.clear();
        Stages.clear();
        WindowOperations.clear();
        return std::make_unique<Window>(*this);
    }
    transfertest::RecordingProgress* Stage(const std::string& name)
    {
        // Gives the first stage of that name; a missing one fails the test and yields null.
        for (std::size_t i = 0; i < StageNames.size(); ++i)
            if (StageNames[i] == name)
                return Stages[i].get();
        ADD_FAILURE() << "no stage " << name;
        return nullptr;
    }

    std::deque<Answer> OpenAnswers, SaveAnswers, NewAnswers;
    std::vector<ConfigFileDialogSetup> OpenSetups, SaveSetups;
    std::vector<std::string> TemplatePatterns;
    std::function<void(QDialog&)> OnExec;
    int FormsShown = 0;
    std::vector<ShownError> Errors;
    bool Quiet = false;
    bool WarnSurplus = true;
    std::vector<QString> QuietMessages;
    QString SharedFolder, PersonalFolder;
    bool MergeChannels = false;
    std::vector<std::vector<std::uint8_t>> PasswordTables;
    bool PasswordAccepted = true;
    bool ConfirmDetails = false;
    bool DetailsConfirmed = false;
    int DetailsForms = 0;
    std::vector<std::string> ProgressOperations;
    IProgress* Progress = nullptr;
    std::vector<int> PasswordFunctions;
    std::vector<std::uint32_t> DetailSerials;
    bool SendDetailsOk = true;
    std::function<void()> OnDetails;
    std::vector<std::string> StageNames;
    // Held by pointer so that the IProgress* given out by AddStage stays valid when the vector
    // grows.
    std::vector<std::unique_ptr<transfertest::RecordingProgress>> Stages;
    std::vector<std::string> WindowOperations;
    int WindowsShown = 0;

private:
    // Owns none of the rows; it writes them into the shell, which must outlive it.
    class Window : public ISendProgressWindow {
    public:
        explicit Window(FakeShell& shell) : m_shell(shell) {}
        IProgress* AddStage(const std::string& name) override
        {
            m_shell.StageNames.push_back(name);
            m_shell.Stages.push_back(std::make_unique<transfertest::RecordingProgress>());
            return m_shell.Stages.back().get();
        }
        void SetOperation(const std::string& text) override { m_shell.WindowOperations.push_back(text); }
        void Show() override { ++m_shell.WindowsShown; }

    private:
        FakeShell& m_shell;
    };

    static QString FolderOf(const std::string& path)
    {
        return QFileInfo(QString::fromStdString(path)).absolutePath();
    }
    // Tells three cases apart: an empty queue fails the test and cancels, a queued nullopt
    // cancels, and a queued string is accepted even when it is empty. Cancelling leaves fileName
    // as it was.
    static bool Take(std::deque<Answer>& answers, const char* dialog, std::string& fileName)
    {
        if (answers.empty()) {
            ADD_FAILURE() << "Unexpected " << dialog << " dialog";
            return false;
        }
        const Answer answer = answers.front();
        answers.pop_front();
        if (!answer)
            return false;
        fileName = *answer;
        return true;
    }
};

inline bool AlwaysQuiet()
{
    return true;
}

inline void DropMessage(const QString&) {}

// Own personal, shared, template, backup and other folders, an empty
// history, and the helper over the fakes.
class WorkflowFixture : public ::testing::Test {
protected:
    WorkflowFixture()
    {
        // The channel dictionary is built on first use; without a master
        // file it would ask.
        SetFilerQuietMode(&AlwaysQuiet, &DropMessage);
        Folders.Set(KvrConfigFilesDir, Personal.path().toStdString());
        Folders.Set(KvrConfigSaveBackupsDir, Backups.path().toStdString());
        Folders.Set(ConfigurationTemplatesDir, Templates.path().toStdString());
        Folders.Set(UserChannelFilesDir, UserChannels.path().toStdString());
        Shell.PersonalFolder = Personal.path();
        // Shared is not set as a named directory; it counts as the shared folder through the
        // shell's folder tests.
        Shell.SharedFolder = Shared.path();
        ClearHistory();
        Helper = std::make_unique<CKVRMainFormDeviceConfigHelper>(View, nullptr, Shell);
    }
    ~WorkflowFixture() override
    {
        // Goes first so that the history is cleared after the helper's last chance to write to it.
        Helper.reset();
        ClearHistory();
        SetFilerQuietMode(nullptr, nullptr);
        EXPECT_TRUE(Shell.OpenAnswers.empty() && Shell.SaveAnswers.empty() && Shell.NewAnswers.empty())
            << "a scripted dialog never came up";
    }

    static void ClearHistory()
    {
        THistoryList history(ConfigHistorySubKey, HKEY_CURRENT_USER, GetAppKeyPath(), ConfigHistoryMaximum);
        // A copy of the names, so that removing entries does not disturb the loop. The history
        // lies in the user's registry and outlasts the process, which is why a test clears it at
        // both ends.
        const std::vector<std::string> names = history.GetNames();
        for (const std::string& name : names)
            history.Remove(name, true);
    }
    // The names the registry keeps, as a new list reads them.
    static std::vector<std::string> StoredHistory()
    {
        return THistoryList(ConfigHistorySubKey, HKEY_CURRENT_USER, GetAppKeyPath(), ConfigHistoryMaximum)
            .GetNames();
    }

    static std::string In(const QTemporaryDir& folder, const std::string& name)
    {
        return QDir(folder.path()).filePath(QString::fromStdString(name)).toStdString();
    }
    // A configuration file written straight through a document's filer, its
    // image marked at one byte.
    static void WriteConfigFile(const std::string& fileName, std::uint8_t marker)
    {
        KvrDocument document;
        document.WriteImage().SetByte(kMarkerOffset, marker);
        document.GetFiler()->Save(fileName);
    }
    // Lets a test tell which file is loaded or whether an edit was kept. The document must not be
    // null.
    static std::uint8_t Marker(CDeviceConfig* document) { return document->GetImage()[kMarkerOffset]; }
    // A new blank configuration through File > New.
    void NewBlank()
    {
        // An empty string, not nullopt: the dialog is accepted with no template chosen, where
        // nullopt would cancel it.
        Shell.NewAnswers.push_back(std::string());
        Helper->NewConfiguration();
        ASSERT_NE(Helper->GetDeviceConfig(), nullptr);
    }
    // Opens the file and changes the configuration as a setup window would.
    void OpenModified(const std::string& fileName)
    {
        ASSERT_TRUE(Helper->OpenConfigFile(fileName));
        // RunSetupForm reaches this through ExecModal, so the edit happens while the form is open.
        // The marker goes up by one: a file written with 5 then reads 6, and 255 wraps to 0.
        Shell.OnExec = [this](QDialog&) {
            Helper->GetDeviceConfig()->WriteImage().Edit([](std::span<std::uint8_t> image) { ++image[kMarkerOffset]; });
        };
        QDialog form;
        Helper->RunSetupForm(&form, false);
        // Otherwise each later form would raise the marker again.
        Shell.OnExec = nullptr;
        ASSERT_TRUE(Helper->IsModified());
    }

    // An image byte that loading and saving carry over unchanged.
    static constexpr std::int32_t kMarkerOffset = 300000;

    QTemporaryDir Personal, Shared, Backups, Templates, UserChannels, Elsewhere;
    // Declared after the temporary directories, so it is destroyed before they are deleted.
    kvrtest::ScopedNamedDirectories Folders;
    FakeView View;
    FakeShell Shell;
    std::unique_ptr<CKVRMainFormDeviceConfigHelper> Helper;
};

} // namespace workflowtest

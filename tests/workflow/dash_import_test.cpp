/*
 * Runs the dash import from the open dialog through the importer to the connection properties
 * window, with a fake at each of the three stations. The fixture starts every fixture-based test
 * with a saved configuration marked 11 as the current one, so a test can tell whether the import
 * replaced it or left it alone. Tests steer a run by changing Chosen, Importer or WindowAnswer
 * before calling ImportDashConfig, then read the recorded calls. The last test needs no import and
 * checks the search for a device's manager on a tree of its own.
 */
#include "tests/workflow/workflow_test_support.h"

#include "channels/dictionary/open_file_seam.h"
#include "device/interface_id.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/singleton.h"
#include "device/slave_devices_mgr.h"
#include "foundation/file_exceptions.h"
#include "foundation/missing_wiring.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
#include "platform/paths.h"
#include "tests/support/scripted_prompts.h"
#include "workflow/dash_import_services.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace workflowtest;

const QString kInvalidFile =
    QStringLiteral("Invalid configuration file.\n\nThe dash configuration has not been imported.");

// The open dialog, the importer and the connection properties window of
// the import, each answering as the test says and remembering its calls.
class DashImport : public WorkflowFixture, public IOpenFileSeam {
protected:
    // Installing the seam hands back the one it displaces, which the destructor needs. The fakes'
    // own fields are declared before m_previousFiles, so they are already built when the seam
    // becomes reachable.
    DashImport() : m_previousFiles(SetOpenFileSeam(this))
    {
        // The lambda looks up Importer on each call rather than copying it, so a test may swap the
        // member after the fixture has been built.
        SetDashConfigImporter([this](const std::string& fileName, std::unique_ptr<CDeviceConfig>& document) {
            Imported.push_back(fileName);
            return Importer(document);
        });
        SetConnectionPropsWindow([this](QWidget*, ISlaveDevicesMgr* manager, CDeviceConfig& document) {
            // The copy the manager belongs to lives only while the window shows.
            WindowManagers.push_back(manager == nullptr                                       ? "none"
                                     : static_cast<IQuarnDevice*>(manager) == document.GetRootDevice() ? "document's"
                                                                                                       : "copy's");
            WindowDocuments.push_back(&document);
            return WindowAnswer;
        });
        WriteConfigFile(Current, 11);
        // An EXPECT is used because the fatal ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(Helper->OpenConfigFile(Current));
    }
    // The hooks are global and their lambdas hold this, so they must be cleared before the
    // fixture's members go. The importer and window hooks go back to null, the dialog seam to its
    // former holder.
    ~DashImport() override
    {
        SetOpenFileSeam(m_previousFiles);
        SetDashConfigImporter(nullptr);
        SetConnectionPropsWindow(nullptr);
    }

    // An empty Chosen stands for a cancelled dialog; the request is recorded either way.
    QString ChooseFile(const OpenFileRequest& request) override
    {
        Requests.push_back(request);
        return NativePathText(Chosen);
    }

    const std::string Current = In(Personal, "Current.K17");
    std::string Chosen = In(Elsewhere, "abc.R56");
    // A new KVR configuration marked 77, unless the test says otherwise.
    std::function<bool(std::unique_ptr<CDeviceConfig>&)> Importer = [](std::unique_ptr<CDeviceConfig>& document) {
        document = std::make_unique<KvrDocument>();
        document->WriteImage().SetByte(kMarkerOffset, 77);
        return true;
    };
    ConnectionPropsAnswer WindowAnswer = ConnectionPropsAnswer::Ok;

    std::vector<OpenFileRequest> Requests;
    std::vector<std::string> Imported;
    std::vector<std::string> WindowManagers;
    std::vector<CDeviceConfig*> WindowDocuments;

private:
    IOpenFileSeam* m_previousFiles;
};

// The three checks together mean an untouched document: the marker is still 11 and not the
// importer's 77, the name is the old one, and nothing counts as unsaved.
void ExpectCurrentKept(CKVRMainFormDeviceConfigHelper& helper, const std::string& current)
{
    EXPECT_EQ(helper.GetDeviceConfig()->GetImage()[300000], 11);
    EXPECT_EQ(helper.GetCurrentFileName(), current);
    EXPECT_FALSE(helper.IsModified());
}

} // namespace

TEST_F(DashImport, OkMakesTheImportedConfigurationCurrentUnsavedUnderTheVersionedName)
{
    // No answers are scripted, because the current configuration is unmodified and replacing it
    // must not raise a question.
    kvrtest::ScriptedPrompts prompts;
    Helper->ImportDashConfig();

    ASSERT_EQ(Imported, std::vector<std::string>{Chosen});
    ASSERT_EQ(WindowDocuments.size(), 1u);
    // Pointers are compared, so the very object the window worked on has to become the current
    // document, not a copy of it.
    EXPECT_EQ(WindowDocuments[0], Helper->GetDeviceConfig());
    // The window describes a new device under the manager of a copy of the
    // imported tree, not of the document's own.
    EXPECT_EQ(WindowManagers, std::vector<std::string>{"copy's"});
    EXPECT_EQ(Helper->GetDeviceConfig()->GetImage()[kMarkerOffset], 77);
    // The folder and base name stay and only the extension changes: abc.R56 becomes abc.K17. The
    // name is just proposed, so no such file may exist on disk yet.
    EXPECT_EQ(Helper->GetCurrentFileName(), In(Elsewhere, "abc.K17"));
    EXPECT_TRUE(Helper->IsModified());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(In(Elsewhere, "abc.K17"))));
    EXPECT_EQ(View.Caption, QString::fromStdString("Quarn KVR Manager - " + In(Elsewhere, "abc.K17")));
    // The configuration it replaced is in the history.
    EXPECT_EQ(StoredHistory(), std::vector<std::string>{Current});
    EXPECT_TRUE(prompts.Asked().empty());

    // With a file of the versioned name beside it, the import stays unnamed.
    WriteConfigFile(In(Elsewhere, "abd.K17"), 1);
    // abd.U26 would turn into abd.K17, which the line above has just created. Leaving the import
    // unnamed keeps a later plain save from overwriting that file.
    Chosen = In(Elsewhere, "abd.U26");
    prompts.Then(IDNO); // discard the unsaved import
    Helper->ImportDashConfig();
    EXPECT_EQ(Helper->GetCurrentFileName(), "");
    EXPECT_TRUE(Helper->IsModified());
    EXPECT_EQ(View.Caption, QStringLiteral("Quarn KVR Manager - Untitled"));
}

TEST_F(DashImport, TheOpenDialogOffersTheSevenFileTypesInOrder)
{
    Chosen.clear();
    Helper->ImportDashConfig();
    ASSERT_EQ(Requests.size(), 1u);
    // The filter alternates titles and patterns, so seven types give 14 parts. Type i has its
    // title at 2i and its patterns at 2i + 1; the RQV3 entry, i = 2, sits at parts 4 and 5.
    const QStringList parts = Requests[0].Filter.split(QLatin1Char('|'));
    ASSERT_EQ(parts.size(), 14);
    const std::vector<std::pair<QString, QString>> expected {
        {"R480 Config Files (*.r480v6 ... *.r480v5)", "*.r480v6;*.r480v5"},
        {"R420 Config Files (*.r420v6 ... *.r420v5)", "*.r420v6;*.r420v5"},
        {"RQV3 Config Files (*.R56 ... *.R50)", "*.R56;*.R55;*.R54;*.R53;*.R52;*.R51;*.R50"},
        {"HQV3 Config Files (*.U26 ... *.U21)", "*.U26;*.U25;*.U24;*.U23;*.U22;*.U21"},
        {"NQV3 Config Files (*.N16 ... *.N13)", "*.N16;*.N15;*.N14;*.N13"},
        {"RQV2 Config Files (*.R45 ... *.R40)", "*.R45;*.R44;*.R43;*.R42;*.R41;*.R40"},
        {"HQV Config Files (*.U16 ... *.U11)", "*.U16;*.U15;*.U13;*.U12;*.U11"},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(parts[static_cast<int>(2 * i)], expected[i].first) << i;
        EXPECT_EQ(parts[static_cast<int>(2 * i + 1)], expected[i].second) << i;
    }
    EXPECT_EQ(Requests[0].DefaultExtension, QStringLiteral("R56"));
    // Without the dash loggers' folder the configuration folder.
    ASSERT_FALSE(DirectoryExists(ExpandPathMacros("<<PROGRAMFILES>>/Quarn/Dash/Config")));
    EXPECT_EQ(PathFromNativeText(Requests[0].InitialFolder), GetConfigDirectory());
    // Cancelling the dialog ends the import there.
    EXPECT_TRUE(Imported.empty());
    ExpectCurrentKept(*Helper, Current);
}

TEST_F(DashImport, ClosedWindowOrRefusedFileSaysInvalidAndKeepsTheCurrentConfiguration)
{
    // Windows is how many times the properties window should open: once when the importer delivers
    // a document, not at all when it refuses or throws.
    struct Case {
        const char* Name;
        ConnectionPropsAnswer Answer;
        std::function<bool(std::unique_ptr<CDeviceConfig>&)> Importer;
        std::size_t Windows;
    };
    const auto refuse = [](std::unique_ptr<CDeviceConfig>&) { return false; };
    const auto raise = [](std::unique_ptr<CDeviceConfig>&) -> bool { throw EFileVersion("abc.U11"); };
    // The first case copies the fixture's default Importer here, before the loop starts to
    // overwrite that member.
    const std::vector<Case> cases {
        {"closed", ConnectionPropsAnswer::Closed, Importer, 1},
        {"refused", ConnectionPropsAnswer::Ok, refuse, 0},
        {"raised", ConnectionPropsAnswer::Ok, raise, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WindowAnswer = c.Answer;
        Importer = c.Importer;
        WindowDocuments.clear();
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        Helper->ImportDashConfig();
        EXPECT_EQ(WindowDocuments.size(), c.Windows);
        ASSERT_EQ(prompts.Asked().size(), 1u);
        EXPECT_EQ(prompts.Last().Text, kInvalidFile);
        EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Import Dash Configuration"));
        EXPECT_EQ(prompts.Last().Flags, static_cast<unsigned>(MB_OK | MB_ICONWARNING));
        // In the closed case the importer had already produced a document marked 77, so this shows
        // that the current one is replaced only after the window answers Ok.
        ExpectCurrentKept(*Helper, Current);
    }
}

TEST_F(DashImport, AnUnwiredWindowOrImporterIsTheProgramsFaultNotAnInvalidFile)
{
    // The window hook stays null in the second pass, so both hooks are missing there. The error
    // must still name the importer, which means its absence comes to light first.
    for (const bool window : {true, false}) {
        SCOPED_TRACE(window);
        if (window)
            SetConnectionPropsWindow(nullptr);
        else
            SetDashConfigImporter(nullptr);
        kvrtest::ScriptedPrompts prompts;
        try {
            Helper->ImportDashConfig();
            ADD_FAILURE() << "the import ran unwired";
        } catch (const EMissingWiring& e) {
            EXPECT_NE(std::string(e.what()).find(window ? "SetConnectionPropsWindow" : "SetDashConfigImporter"),
                      std::string::npos)
                << e.what();
        }
        // Unlike EFileVersion in the previous test, EMissingWiring must reach the caller and not
        // be turned into the invalid file message.
        EXPECT_TRUE(prompts.Asked().empty());
        ExpectCurrentKept(*Helper, Current);
    }
}

TEST_F(DashImport, CancellingTheSavePromptShowsNoDialog)
{
    // Unsaved changes make the import ask first, and the cancel has to stop it before the file
    // dialog opens.
    OpenModified(Current);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDCANCEL);
    Helper->ImportDashConfig();
    EXPECT_TRUE(Requests.empty());
    EXPECT_TRUE(Imported.empty());
    EXPECT_TRUE(Helper->IsModified());
}

TEST(FindSlaveDevicesMgr, AnswersTheNearestManagerUpTheTree)
{
    // This test has no fixture, so it silences the filer itself. The inner block destroys the
    // document before the quiet mode is taken off again.
    SetFilerQuietMode(&AlwaysQuiet, &DropMessage);
    {
        KvrDocument document;
        IQuarnDevice* root = document.GetRootDevice();
        ISlaveDevicesMgr* manager = InterfaceOf<ISlaveDevicesMgr>(root);
        ASSERT_NE(manager, nullptr);
        IQuarnDevice* display = CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance()->CreateSlaveDevice(3, root);
        manager->AddSlave(display);
        // The display offers no manager of its own, so the search below can find one only by
        // climbing to its parent.
        ASSERT_EQ(InterfaceOf<ISlaveDevicesMgr>(display), nullptr);
        EXPECT_EQ(CDashConfigImport::FindSlaveDevicesMgr(root), manager);
        EXPECT_EQ(CDashConfigImport::FindSlaveDevicesMgr(display), manager);
        EXPECT_EQ(CDashConfigImport::FindSlaveDevicesMgr(nullptr), nullptr);
        display->SetParent(nullptr);
        EXPECT_EQ(CDashConfigImport::FindSlaveDevicesMgr(display), nullptr);
        // The parent link cut for the check above is put back before the document goes out of
        // scope.
        display->SetParent(root);
    }
    SetFilerQuietMode(nullptr, nullptr);
}

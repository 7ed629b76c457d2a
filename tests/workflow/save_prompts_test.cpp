/*
 * Checks the questions asked before a modified or unnamed configuration gives way to another one
 * or the program closes. Each test brings the fixture's Helper into a state, queues button answers
 * in ScriptedPrompts and file names in Shell.SaveAnswers, then calls one of the queries. The bool
 * a query returns is the permission to go on: true after a save or a discard, false after a cancel
 * or a failed save. Answers are used in the order queued, so they must be queued before the query
 * that asks for them.
 */
#include "tests/workflow/workflow_test_support.h"

#include "foundation/prompt.h"

#include <QDir>

#include <sys/stat.h>

namespace {

using namespace workflowtest;

using SavePrompts = WorkflowFixture;

// The question for a configuration that has a file it may be saved to. An unnamed one and one
// whose file may not be overwritten get other texts, checked in their own tests.
const QString kChangesText = QStringLiteral("Changes have been made to the currently loaded configuration.\n"
                                            "Do you want to save the changes ?");

TEST_F(SavePrompts, CloseOfAModifiedFileAsksAndCancelKeepsIt)
{
    const std::string fileName = In(Personal, "Qualifying.K17");
    WriteConfigFile(fileName, 5);
    OpenModified(fileName);
    CDeviceConfig* document = Helper->GetDeviceConfig();

    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDCANCEL);
        EXPECT_FALSE(Helper->QueryCloseConfiguration());
        ASSERT_EQ(prompts.Asked().size(), 1u);
        const PromptRequest& asked = prompts.Asked()[0];
        EXPECT_EQ(asked.Text, kChangesText);
        EXPECT_EQ(asked.Caption, QStringLiteral("Quarn KVR Manager - Qualifying"));
        EXPECT_EQ(asked.Flags, MB_YESNOCANCEL | MB_ICONWARNING);
    }
    // The same document object is still there, so the cancel neither closed nor reloaded it.
    EXPECT_EQ(Helper->GetDeviceConfig(), document);
    EXPECT_TRUE(Helper->IsModified());

    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDNO);
        EXPECT_TRUE(Helper->QueryCloseConfiguration());
    }
    // A second document reads the file back, so the check sees the disk and not the open
    // configuration. Marker 5 is what was written at the start: No saved nothing.
    KvrDocument onDisk;
    ASSERT_TRUE(onDisk.GetFiler()->Load(fileName));
    EXPECT_EQ(Marker(&onDisk), 5);
}

TEST_F(SavePrompts, YesOnCloseAndBeforeAHandedOverFileSavesInPlaceWhileNewAndOpenAskForAName)
{
    const std::string fileName = In(Personal, "Race.K17");
    WriteConfigFile(fileName, 8);
    OpenModified(fileName);

    // New: Save As, offered under the file's title; cancelling it cancels New.
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDYES);
        // The empty optional stands for a cancelled Save As. The Yes alone is therefore not enough
        // for the query to return true, and the configuration stays modified for the Open block
        // below.
        Shell.SaveAnswers.push_back(std::nullopt);
        EXPECT_FALSE(Helper->OpenSave().QueryNewConfiguration());
        EXPECT_EQ(Shell.SaveSetups.at(0).InitialSelection, QStringLiteral("Race"));
    }
    // Open: the same.
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDYES);
        Shell.SaveAnswers.push_back(std::nullopt);
        EXPECT_FALSE(Helper->OpenSave().QueryOpenConfiguration());
    }
    // Close, and a file handed over by a second copy: saved to the same
    // file, no dialog.
    const std::function<bool()> inPlace[] = {[this] { return Helper->QueryCloseConfiguration(); },
                                             [this] { return Helper->QueryOpenHandedOverFile(); }};
    for (const auto& query : inPlace) {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDYES);
        EXPECT_TRUE(query());
        EXPECT_EQ(prompts.Last().Text, kChangesText);
        // The two dialogs counted are those of New and Open above. The number staying at 2 shows
        // that neither query here opened another.
        EXPECT_EQ(Shell.SaveSetups.size(), 2u);
        EXPECT_FALSE(Helper->IsModified());
        KvrDocument onDisk;
        ASSERT_TRUE(onDisk.GetFiler()->Load(fileName));
        EXPECT_EQ(Marker(&onDisk), Marker(Helper->GetDeviceConfig()));
        // The save cleared the modified state, so the file is opened and modified again to give
        // the next query something to ask about.
        OpenModified(fileName);
    }
}

TEST_F(SavePrompts, AnUnnamedConfigurationAsksToSaveOrDiscard)
{
    struct Case {
        const char* What;
        std::function<bool(CKVRMainFormDeviceConfigHelper&)> Query;
        QString Text;
    };
    const Case cases[] = {
        {"new", [](CKVRMainFormDeviceConfigHelper& h) { return h.OpenSave().QueryNewConfiguration(); },
         QStringLiteral("The currently loaded configuration has not been saved to a file.\nBefore you can create a new "
                        "configuration you must choose to save the configuration to a file or to discard the "
                        "currently loaded configuration.")},
        {"open", [](CKVRMainFormDeviceConfigHelper& h) { return h.OpenSave().QueryOpenConfiguration(); },
         QStringLiteral("The currently loaded configuration has not been saved to a file.\nBefore you can open a file "
                        "you must choose to save the configuration to a file or to discard the changes.")},
        // A file handed over opens as File › Open opens it: nothing exits.
        {"handed over", [](CKVRMainFormDeviceConfigHelper& h) { return h.QueryOpenHandedOverFile(); },
         QStringLiteral("The currently loaded configuration has not been saved to a file.\nBefore you can open a file "
                        "you must choose to save the configuration to a file or to discard the changes.")},
        {"close", [](CKVRMainFormDeviceConfigHelper& h) { return h.QueryCloseConfiguration(); },
         QStringLiteral("The currently loaded configuration has not been saved to a file.\nBefore you exit this "
                        "program you must choose to save the configuration to a file or to discard the "
                        "configuration.")},
    };
    NewBlank();
    // A blank configuration nobody changed holds nothing to lose: no question.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        kvrtest::ScriptedPrompts prompts;
        EXPECT_TRUE(c.Query(*Helper));
        EXPECT_TRUE(prompts.Asked().empty());
    }
    // Once work is done in it, it is offered for saving.
    Helper->SetModified(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        kvrtest::ScriptedPrompts prompts;
        // Both answers are for the same case: Cancel makes the first call return false, No makes
        // the second return true. No is the button labelled Discard here.
        prompts.Then(IDCANCEL).Then(IDNO);
        EXPECT_FALSE(c.Query(*Helper));
        // Agreeing to discard leaves the document and its modified state alone, which is why the
        // next case can ask again without any new setup.
        EXPECT_TRUE(c.Query(*Helper));
        const PromptRequest asked = prompts.Last();
        EXPECT_EQ(asked.Text, c.Text);
        EXPECT_EQ(asked.Flags, MB_YESNOCANCEL | MB_ICONWARNING);
        EXPECT_EQ(asked.ButtonTexts[0], QStringLiteral("&Save"));
        EXPECT_EQ(asked.ButtonTexts[1], QStringLiteral("&Discard"));
        EXPECT_EQ(asked.Caption, QStringLiteral("Quarn KVR Manager - Untitled"));
    }
    // Save names it through Save As.
    kvrtest::ScriptedPrompts prompts;
    // The configuration is still modified and unnamed after the four discards, so this close asks
    // once more.
    prompts.Then(IDYES);
    const std::string fileName = In(Personal, "Named.K17");
    Shell.SaveAnswers.push_back(fileName);
    EXPECT_TRUE(Helper->QueryCloseConfiguration());
    EXPECT_EQ(Helper->GetCurrentFileName(), fileName);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(fileName)));
}

TEST_F(SavePrompts, AFileThatMayNotBeOverwrittenOffersSaveAsOrDiscard)
{
    const std::string fileName = In(Elsewhere, "Locked.K17");
    WriteConfigFile(fileName, 3);
    OpenModified(fileName);
    // Write permission is taken away for owner, group and others, and only now, because
    // WriteConfigFile had to create the file first.
    ASSERT_EQ(::chmod(fileName.c_str(), 0444), 0);

    kvrtest::ScriptedPrompts prompts;
    // No answers the Open query and Yes the close further down. The configuration is still
    // modified after the No, so the close has something to ask.
    prompts.Then(IDNO).Then(IDYES);
    EXPECT_TRUE(Helper->OpenSave().QueryOpenConfiguration());
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("The currently loaded configuration belongs to a file that may not be overwritten.\n"
                             "Before you can open a file you must choose to save the changes to a file or to "
                             "discard the configuration"));
    EXPECT_EQ(prompts.Last().ButtonTexts[1], QStringLiteral("&Discard"));

    const std::string copy = In(Personal, "Unlocked.K17");
    Shell.SaveAnswers.push_back(copy);
    // Yes goes through Save As instead of writing in place, and the copy becomes the current file.
    EXPECT_TRUE(Helper->QueryCloseConfiguration());
    EXPECT_EQ(Helper->GetCurrentFileName(), copy);
    EXPECT_FALSE(Helper->IsModified());
}

TEST_F(SavePrompts, ASaveThatFailsOnCloseKeepsTheProgramOpen)
{
    QTemporaryDir parent;
    // A folder inside the temporary one, so that it can be removed on its own while its parent
    // remains.
    const QString folder = QDir(parent.path()).filePath(QStringLiteral("Removable"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::string fileName = QDir(folder).filePath(QStringLiteral("Away.K17")).toStdString();
    WriteConfigFile(fileName, 2);
    OpenModified(fileName);
    // The medium is gone by the time the program closes.
    ASSERT_TRUE(QDir(folder).removeRecursively());

    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES);
    EXPECT_FALSE(Helper->QueryCloseConfiguration());
    // The failure is reported through the shell's errors, apart from the scripted question.
    ASSERT_EQ(Shell.Errors.size(), 1u);
    EXPECT_EQ(Shell.Errors[0].Caption, QStringLiteral("Error Saving File"));
    // The mask keeps the icon bits, so the check does not depend on the buttons shown.
    EXPECT_EQ(Shell.Errors[0].Flags & MB_ICONMASK, MB_ICONERROR);
    // The changes and the file name survive the failed save, so it can be tried again.
    EXPECT_TRUE(Helper->IsModified());
    EXPECT_EQ(Helper->GetCurrentFileName(), fileName);
}

} // namespace

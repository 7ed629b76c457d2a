// The question the Simulate window asks when the program's configuration is
// not the logger's, and what each answer leaves.
#include "online/simulate/form_simulate_config_mismatch.h"

#include "app/channels/channel_select.h"
#include "app/controls/status_bar.h"
#include "app/controls/std_controls.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filers.h"
#include "config/file/device_config_filer.h"
#include "foundation/prompt.h"
#include "online/simulate/form_simulate_by_function.h"
#include "tests/online/fake_config_helper.h"
#include "tests/online/simulate/simulate_test_support.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace simtest;
using onlinetest::FakeConfigHelper;

// A window whose main window holds another configuration than the logger.
class Mismatch : public ::testing::Test {
protected:
    // The order matters. The window is read, shown and ticked without a main window, and its
    // posted checks are delivered, before the helper with the other configuration is set. Set
    // earlier, the question could come up here, where no answer is scripted.
    Mismatch()
    {
        ConfigShape other;
        other.name = "Another Car";
        Program = std::make_unique<SimConfig>(other);
        // The helper only borrows this document, so Program has to stay alive as long as the
        // helper may be asked for it.
        Helper.Borrowed = &Program->Document;
        Window = Rig.Make();
        EXPECT_TRUE(Window->ReadDeviceConfiguration());
        Window->show();
        EXPECT_TRUE(kvrtest::WaitFor([&] { return Window->Pane().Timer->isActive(); }));
        // A day between ticks, so the reload happens when a test calls Tick and not at some moment
        // of its own.
        Window->Pane().Timer->setInterval(24 * 3600 * 1000);
        Rig.Tick(*Window);
        // The checks the window's activations posted are done; the tests ask.
        QCoreApplication::sendPostedEvents();
        Window->SetMainForm(&Main, &Helper);
    }
    // The dialog's answer as the user gives it: the choice, then a button.
    static kvrtest::ScriptedDialogs::Step Answer(const char* choice, const char* button,
                                                 std::function<void(TFormSimulateConfigMismatch&)> look = nullptr)
    {
        // Everything is captured by value, because the step runs later, when the dialog opens. The
        // two names are string literals, so the copied pointers stay valid.
        return [=](QDialog& dialog) {
            auto* mismatch = dynamic_cast<TFormSimulateConfigMismatch*>(&dialog);
            EXPECT_NE(mismatch, nullptr);
            // An unexpected dialog is answered with Cancel, so the test fails with a message and
            // does not use a null pointer. The conversion gives both returns of the lambda the
            // same type.
            if (!mismatch)
                return int(IDCANCEL);
            if (look)
                look(*mismatch);
            // A null choice leaves the preselected answer in place, which is how the default is
            // tested.
            if (choice)
                mismatch->findChild<QRadioButton*>(QLatin1String(choice))->setChecked(true);
            // click() runs its handlers before it returns, so finished has already stored the
            // result. If the button did not end the dialog, -1 is returned, which is none of the
            // answers.
            int result = -1;
            QObject::connect(mismatch, &QDialog::finished, [&](int r) { result = r; });
            mismatch->findChild<QPushButton*>(QLatin1String(button))->click();
            return result;
        };
    }
    // Runs the check and then delivers what was posted, so callers can look at the outcome
    // straight away.
    void Check()
    {
        Window->CheckConfigurationMatch();
        QCoreApplication::sendPostedEvents();
    }

    // Members are destroyed in reverse order: Window goes first, while the helper, the other
    // configuration, the rig and the main window it refers to still exist.
    QWidget Main;
    SimulateRig Rig;
    std::unique_ptr<SimConfig> Program;
    FakeConfigHelper Helper;
    std::unique_ptr<TFormSimulateByFunction> Window;
};

TEST_F(Mismatch, TheQuestionOffersThreeAnswersWithIgnorePreselected)
{
    kvrtest::ScriptedDialogs dialogs;
    dialogs.Then(Answer(nullptr, "ButtonOK", [](TFormSimulateConfigMismatch& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Configuration File Mismatch"));
        EXPECT_EQ(dialog.LabelWarning->text(), QStringLiteral("The currently loaded configuration does not match the "
                                                              "configuration that is in the KVR."));
        EXPECT_EQ(dialog.LabelFunctionAlwaysUses1->text(),
                  QStringLiteral("Simulation always uses the configuration that is in the KVR."));
        // The dialog has two variants of this label and of the picture for Ignore. Simulate has to
        // show the first label and its own picture and hide the other two.
        EXPECT_FALSE(dialog.LabelFunctionAlwaysUses1->isHidden());
        EXPECT_TRUE(dialog.LabelFunctionAlwaysUses2->isHidden());
        EXPECT_EQ(dialog.IgnoreRadioButton->text(),
                  QStringLiteral("Use the configuration in the KVR but do not load it as the current configuration "
                                 "file"));
        EXPECT_EQ(dialog.RetrieveRadioButton->text(),
                  QStringLiteral("Get the configuration from the KVR and load it as the current configuration file"));
        EXPECT_EQ(dialog.SendRadioButton->text(), QStringLiteral("Send the current configuration file to the KVR"));
        for (QRadioButton* answer : {dialog.IgnoreRadioButton, dialog.RetrieveRadioButton, dialog.SendRadioButton})
            EXPECT_FALSE(answer->isHidden());
        EXPECT_TRUE(dialog.IgnoreRadioButton->isChecked());
        EXPECT_FALSE(dialog.ImageIgnoreSimulate->isHidden());
        EXPECT_TRUE(dialog.ImageIgnoreZero->isHidden());
        dialog.show();
        dialog.grab().save(kvrtest::ArtefactPath(QStringLiteral("simulate_config_mismatch.png")));
    }));
    Check();
    EXPECT_EQ(dialogs.Shown, 1);
    EXPECT_EQ(Window->Pane().StatusText(1), QStringLiteral("Configurations do not match."));
    // Ignore neither sends nor gets a configuration; the window simply carries on with the
    // logger's.
    EXPECT_TRUE(Helper.Calls.empty());
    EXPECT_TRUE(Window->isVisible());
    EXPECT_TRUE(Window->Pane().Timer->isActive());
    // Going on with the logger's configuration is not asked about again.
    Check();
    // The count is still 1 because the answer is remembered, while the status text goes on telling
    // the user about the mismatch.
    EXPECT_EQ(dialogs.Shown, 1);
    EXPECT_EQ(Window->Pane().StatusText(1), QStringLiteral("Configurations do not match."));
}

TEST_F(Mismatch, CancelClosesTheWindow)
{
    kvrtest::ScriptedDialogs dialogs;
    dialogs.Then(Answer(nullptr, "ButtonCancel"));
    Check();
    EXPECT_EQ(Window->Pane().StatusText(1), QStringLiteral("Configurations do not match."));
    // Waited for, because the window need not be hidden yet when the check returns.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return !Window->isVisible(); }));
    EXPECT_TRUE(Helper.Calls.empty());
}

TEST_F(Mismatch, SendLetsGoOfTheLoggerAndReloadsButGetDoesNotReload)
{
    kvrtest::ScriptedDialogs dialogs;
    // Starts as true, so the test also fails if the send is never called.
    bool heldDuringSend = true;
    // Looks at the moment of the send itself: the window must already have let go of the
    // connection when the helper needs the logger.
    Helper.OnSend = [&] { heldDuringSend = Window->GetComms(false) != nullptr; };
    dialogs.Then(Answer("SendRadioButton", "ButtonOK"));
    Check();
    EXPECT_EQ(Helper.Calls, (std::vector<std::string>{"send"}));
    EXPECT_FALSE(heldDuringSend);
    // The send only asks for a reload; the next tick carries it out.
    EXPECT_TRUE(Window->Pane().IsReloadRequested());
    EXPECT_TRUE(Window->Pane().StatusText(1).isEmpty()) << "a started send leaves no mismatch text";
    // The window comes back to the front as the send's windows go: the
    // configuration it holds is still the one from before the send, so
    // nothing is asked yet.
    Check();
    EXPECT_EQ(dialogs.Shown, 1) << "the question came back before the reload";

    // The reload takes the configuration that is now in the logger, and the
    // check runs then: this logger kept its own, so the question comes.
    bool heldDuringGet = true;
    Helper.OnGet = [&] { heldDuringGet = Window->GetComms(false) != nullptr; };
    // Scripted before the tick, because the reload in that tick leads to the check that asks the
    // question again.
    dialogs.Then(Answer("RetrieveRadioButton", "ButtonOK"));
    Rig.Tick(*Window);
    EXPECT_FALSE(Window->Pane().IsReloadRequested());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(dialogs.Shown, 2);
    EXPECT_EQ(Helper.Calls, (std::vector<std::string>{"send", "get"}));
    EXPECT_FALSE(heldDuringGet);
    // Getting the configuration asks for no reload, unlike sending it.
    EXPECT_FALSE(Window->Pane().IsReloadRequested());
}

// After a send from the question the window reads the logger's
// configuration again, and the read's progress window lets every view
// paint meanwhile: none of them may read the configuration it is about to
// replace once it is gone. Whatever the main window went through before.
TEST_F(Mismatch, TheReloadAfterASendNeverShowsAReleasedConfiguration)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    // Writes the program's configuration to a file and loads it into a new document, so each call
    // gives a separate object with the same content. Putting it in Helper.Current replaces the
    // document held there before.
    const auto loaded = [&](const char* file) {
        const std::string path = outside.filePath(QString::fromLatin1(file)).toStdString();
        Program->Document.GetFiler()->Save(path);
        auto document = std::make_unique<KvrDocument>();
        EXPECT_TRUE(document->GetFiler()->Load(path));
        return document;
    };
    struct Case {
        const char* Before;
        std::function<void()> Step;
    };
    // The cases run in order on one window and one helper, so each one starts from what the
    // earlier ones left. The last has an empty step and relies on the sends made before it, so it
    // has to stay last.
    const Case cases[] = {
        {"a configuration opened from outside the configuration folder, one change unsaved",
         [&] {
             Helper.Current = loaded("Elsewhere.K17");
             // One byte is changed in memory after the load, so the document differs from its
             // file.
             Helper.Current->WriteImage().Edit([&](std::span<std::uint8_t> image) { ++image.data()[4000]; });
         }},
        {"a template made and discarded",
         [&] {
             Helper.Current = loaded("Template.K17");
             // The second load takes the place of the first, so the template document is released
             // before the question is asked.
             Helper.Current = loaded("Kept.K17");
         }},
        {"a DBC import left cancelled: its new channels stay, its renames go back",
         [&] {
             Helper.Current = loaded("Imported.K17");
             ChannelList* list = Helper.Current->GetChannelList();
             CHANNEL_LIST_ENTRY entry;
             entry.Id = 900;
             SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, "Signal");
             list->AddChannel(entry);
             // A copy of the entry before the rename. The entry is edited in place below, so
             // without the copy there would be nothing to put the old name back from.
             const CHANNEL_LIST_ENTRY before = entry;
             SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, "Signal Renamed");
             list->SetChannel(entry.Id, entry);
             list->SetChannel(entry.Id, before);
         }},
        {"an earlier send, the window's dictionary switched away and back", [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Before);
        c.Step();
        // Type into the picker's search, so that its list paints channels.
        ASSERT_NE(Window->Pane().ChannelPicker(), nullptr);
        Window->Pane().ChannelPicker()->PageControl1->setCurrentIndex(TChannelSelect::SearchPage);
        Window->Pane().ChannelPicker()->EditChannelName->setText(QStringLiteral("Live"));
        int readsPainted = 0;
        const int readsBefore = Rig.ConfigReads;
        // Runs while the configuration is being read. grab() paints the window at once and
        // processEvents lets waiting events in, so a view still using a released configuration
        // would be caught here.
        Rig.OnConfigRead = [&] {
            Window->grab();
            QCoreApplication::processEvents();
            ++readsPainted;
        };
        kvrtest::ScriptedDialogs dialogs;
        dialogs.Then(Answer("SendRadioButton", "ButtonOK"));
        Check();
        EXPECT_TRUE(Window->Pane().IsReloadRequested());
        Rig.Tick(*Window);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(Rig.ConfigReads, readsBefore + 1);
        // Shows that the painting during the read really took place; without it the case could
        // pass without testing anything.
        EXPECT_EQ(readsPainted, 1);
        EXPECT_FALSE(Window->Pane().IsReloadRequested());
        // The views show the configuration now held, through its dictionary.
        TChannelSelect* picker = Window->Pane().ChannelPicker();
        ASSERT_NE(picker, nullptr);
        // The picker, the current dictionary and the configuration held by the window must all
        // give the same filer. A picker left with the old one would fail here.
        EXPECT_EQ(picker->Filer(), CurrentChannelListFiler());
        EXPECT_EQ(picker->Filer(), Window->Pane().DeviceConfig()->GetChannelListFiler());
        picker->PageControl1->setCurrentIndex(TChannelSelect::SearchPage);
        picker->EditChannelName->setText(QStringLiteral("Live"));
        EXPECT_FALSE(Window->grab().isNull());
        EXPECT_EQ(dialogs.Shown, 1);
        // The callback refers to a local of this round, while the rig lives on into the next, so
        // it is cleared before the local goes.
        Rig.OnConfigRead = nullptr;
    }
    // The helper's calls add up over all the cases: four cases give four sends and no get.
    EXPECT_EQ(Helper.Calls, (std::vector<std::string>(std::size(cases), "send")));
}

TEST_F(Mismatch, TheSameConfigurationAsksNothingAndWithoutAMainConfigurationNeither)
{
    kvrtest::ScriptedDialogs dialogs; // none may come
    // The helper now lends the very document that the rig's logger works from, so the two
    // configurations match.
    Helper.Borrowed = &Rig.Config.Document;
    Check();
    // With no configuration in the main window there is nothing to compare, and that counts as no
    // mismatch.
    Helper.Borrowed = nullptr;
    Check();
    EXPECT_EQ(dialogs.Shown, 0);
    EXPECT_TRUE(Window->Pane().StatusText(1).isEmpty());
}

TEST(SimulateMismatchDialog, WithoutAHelperOkAnswersIgnore)
{
    SimulateRig rig;
    auto window = rig.Make();
    // The last argument is the helper. Without one there is nobody to carry out a send or a get.
    TFormSimulateConfigMismatch dialog(&window->Pane(), window.get(), nullptr);
    dialog.SendRadioButton->setChecked(true);
    int result = -1;
    QObject::connect(&dialog, &QDialog::finished, [&](int r) { result = r; });
    dialog.show();
    dialog.ButtonOK->click();
    // Send was chosen, yet OK ends with Ignore, so the caller is not told that a send has taken
    // place.
    EXPECT_EQ(result, IDIGNORE);
}

} // namespace

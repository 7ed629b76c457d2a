/*
 * Tests the questions asked before a channel in use is reassigned or cleared, the channel pickers,
 * and the helpers that show channel names and units. The fixture supplies a fake world of channel
 * usage and a configuration of five channels. Modal windows block the call under test, so a test
 * queues its answers on a ModalDialogDriver or ScriptedPrompts first, makes the call, and then
 * checks the result, the field and what the window showed. Counters in the fake world show whether
 * a configuration tree was made and released.
 */
#include "app/channels/channel_assignment.h"
#include "app/channels/channel_multi_select.h"
#include "app/channels/channel_select.h"
#include "app/channels/channel_select_dialog.h"
#include "app/channels/channel_settings.h"
#include "app/controls/std_controls.h"
#include "app/channels/warn_channel.h"
#include "tests/app/channels/channel_windows_support.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

using namespace chanwin;

namespace {

// The tests rely on these ids and data types: 20 has type 9, 22 type 7 and 23 type 1. Channel 24
// has a type without units, and 99 is left out so that it can stand for an unknown channel.
ChannelList AssignmentList()
{
    ChannelList list = CategoriesOnly();
    list.AddChannel(Entry(20, "Engine Speed", 2, 9, 2, 0, "RPM"));
    list.AddChannel(Entry(21, "Gear", 2, 23, 0));
    list.AddChannel(Entry(22, "Throttle", 2, 7, 0));
    list.AddChannel(Entry(23, "Oil Pressure", 3, 1, 4, -2, "OilP"));
    list.AddChannel(Entry(24, "Broken", 3, 99, 0));
    return list;
}

// Channels 20 and 22 count as read by functions and 21 does not; 23 has no usage entry at all.
// Only 20 and 21 are generated, which decides what a picker offers at first.
class ChannelAssignmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The page index is static and outlives a test, so it is reset before and after to keep
        // the tests independent of their order.
        TChannelSelect::LastPageIndex = -1;
        world.KvrConfigs.push_back(&config);
        world.OutputChannels = {20, 21};
        world.Usage[20] = {true, "Gear Detection", true};
        world.Usage[21] = {false, "", true};
        world.Usage[22] = {true, "", false};
    }
    void TearDown() override { TChannelSelect::LastPageIndex = -1; }

    FakeChannelWorld world;
    ChannelTestConfig config{AssignmentList()};
};

// What the warning window showed, and the button pressed.
struct WarningSeen {
    QString caption;
    QString first;
    QString second;
    FakeSummaryFrame* summary = nullptr;
    int option = -1;
    std::int16_t single = 0;
    std::vector<std::int32_t> ids;
    bool destinations = false;
    int populations = 0;
};

// Makes a driver action that records the warning window and then presses a button. It keeps a
// reference to seen, which must still exist when the action runs.
kvrtest::ModalDialogDriver::Action Answer(WarningSeen& seen, const std::function<void(TFormWarnChannel&)>& press)
{
    return [&seen, press](QWidget& window) {
        // Casting to a reference throws if some other window has opened, so a wrong dialog cannot
        // pass unnoticed.
        auto& warning = dynamic_cast<TFormWarnChannel&>(window);
        seen.caption = warning.windowTitle();
        seen.first = warning.LabelFirstLine->text();
        seen.second = warning.LabelSecondLine->text();
        seen.summary = dynamic_cast<FakeSummaryFrame*>(warning.UsedSummary);
        seen.option = seen.summary->DisplayOption;
        seen.single = seen.summary->SingleChannelId;
        seen.ids = seen.summary->ChannelIds;
        seen.destinations = seen.summary->ShowDestinations;
        seen.populations = seen.summary->Populations;
        // Comes last, because the press closes the window whose fields are read above.
        press(warning);
    };
}

void PressYes(TFormWarnChannel& warning)
{
    warning.ButtonYes->click();
}

void PressNo(TFormWarnChannel& warning)
{
    warning.ButtonNo->click();
}

void PressEscape(TFormWarnChannel& warning)
{
    // Sent straight to the window, so it does not depend on keyboard focus.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&warning, &escape);
}

// ---- The channel-in-use questions ----------------------------------------------------------

TEST_F(ChannelAssignmentTest, NoChannelNoConfigurationOrNoTreeAsksNothing)
{
    kvrtest::ModalDialogDriver driver;
    EXPECT_TRUE(ConfirmReassignChannel(nullptr, 0, &config));
    EXPECT_TRUE(ConfirmReassignChannel(nullptr, -4, &config));
    EXPECT_TRUE(ConfirmClearChannel(nullptr, 0, &config, true));
    // An id of 0 or below is turned away before any tree is made.
    EXPECT_EQ(world.TreesMade, 0) << "no tree for no channel";
    EXPECT_TRUE(ConfirmReassignChannel(nullptr, 20, nullptr));
    EXPECT_TRUE(ClearSelectedChannels(nullptr, {20}, nullptr, true));
    // From here the world supplies no tree, so usage cannot be looked up even for channel 20, and
    // the calls still return true.
    world.MakesTrees = false;
    EXPECT_TRUE(ConfirmReassignChannel(nullptr, 20, &config));
    EXPECT_TRUE(ClearSelectedChannels(nullptr, {20}, &config, true));
    EXPECT_EQ(driver.Handled(), 0);
}

TEST_F(ChannelAssignmentTest, AChannelNoFunctionReadsIsReassignedWithoutAQuestion)
{
    kvrtest::ModalDialogDriver driver;
    EXPECT_TRUE(ConfirmReassignChannel(nullptr, 21, &config));
    EXPECT_TRUE(ConfirmReassignChannel(nullptr, 99, &config)) << "not in the tree";
    // One tree for each of the two questions; the live count of 0 shows that both were released.
    EXPECT_EQ(world.TreesMade, 2);
    EXPECT_EQ(world.LiveTrees, 0);
    EXPECT_EQ(driver.Handled(), 0);
}

// Checks the window in full once with Yes, then runs through the ways to refuse.
TEST_F(ChannelAssignmentTest, AChannelFunctionsReadIsReassignedOnlyAfterYes)
{
    WarningSeen seen;
    {
        // The inner scope ends this driver before the loop below sets up its own.
        kvrtest::ModalDialogDriver driver;
        driver.Then([&](QWidget& window) {
            auto& warning = dynamic_cast<TFormWarnChannel&>(window);
            EXPECT_EQ(warning.ButtonYes->text(), Text("&Yes"));
            EXPECT_EQ(warning.ButtonNo->text(), Text("&No"));
            // No is the default, so pressing Enter does not give up the channel.
            EXPECT_TRUE(warning.ButtonNo->isDefault());
            // Focus arrives through the event loop after the window is shown, so it is waited for.
            EXPECT_TRUE(kvrtest::WaitFor([&] { return warning.focusWidget() == warning.ButtonNo; }));
            EXPECT_NE(warning.findChild<QWidget*>("UsedSummary"), nullptr);
            EXPECT_NE(warning.findChild<QLabel*>("ImageWarning"), nullptr);
            EXPECT_TRUE(warning.grab().save(kvrtest::ArtefactPath("warn_channel.png")));
            Answer(seen, PressYes)(window);
        });
        EXPECT_TRUE(ConfirmReassignChannel(nullptr, 20, &config));
    }
    EXPECT_EQ(seen.caption, Text("Channel In Use"));
    EXPECT_EQ(seen.first, Text("The selected channel is used by the following functions :"));
    EXPECT_EQ(seen.second, Text("Are you sure you want to assign a different channel ?"));
    // Option 3 goes with a single channel id; the question about several channels uses option 4
    // and a list of ids.
    EXPECT_EQ(seen.option, 3);
    EXPECT_EQ(seen.single, 20);
    EXPECT_TRUE(seen.destinations);
    EXPECT_EQ(seen.populations, 1);
    EXPECT_EQ(world.LiveTrees, 0);

    // No, Escape and closing the window must all count as a refusal. The explicit std::function
    // type is needed because the list mixes function pointers and a lambda.
    for (const auto& press : {std::function<void(TFormWarnChannel&)>(PressNo), std::function<void(TFormWarnChannel&)>(PressEscape),
                              std::function<void(TFormWarnChannel&)>([](TFormWarnChannel& w) { w.close(); })}) {
        kvrtest::ModalDialogDriver driver;
        driver.Then(Answer(seen, press));
        EXPECT_FALSE(ConfirmReassignChannel(nullptr, 20, &config));
    }
}

TEST_F(ChannelAssignmentTest, ClearingAChannelAsksOnlyWhenTold)
{
    kvrtest::ModalDialogDriver driver;
    // Told not to ask, the call returns true before it makes a tree, even though functions read
    // channel 20.
    EXPECT_TRUE(ConfirmClearChannel(nullptr, 20, &config, false));
    EXPECT_EQ(world.TreesMade, 0);
    WarningSeen seen;
    driver.Then(Answer(seen, PressNo));
    EXPECT_FALSE(ConfirmClearChannel(nullptr, 20, &config, true));
    EXPECT_EQ(seen.second, Text("Are you sure you want to clear the assigned channel ?"));
    // Asking is on, but nothing reads channel 21, so no second window comes up.
    EXPECT_TRUE(ConfirmClearChannel(nullptr, 21, &config, true));
}

// The window lists only the channels in use, and one answer decides for the whole selection.
TEST_F(ChannelAssignmentTest, ClearingSeveralChannelsListsTheUsedOnes)
{
    WarningSeen seen;
    {
        kvrtest::ModalDialogDriver driver;
        driver.Then(Answer(seen, PressYes));
        EXPECT_TRUE(ClearSelectedChannels(nullptr, {-2, 0, 20, 21, 22}, &config, true));
    }
    EXPECT_EQ(seen.first, Text("The selected channels are used by the following functions :"));
    EXPECT_EQ(seen.second, Text("Are you sure you want to clear the selected channels ?"));
    EXPECT_EQ(seen.option, 4);
    // Of the five ids, -2 and 0 are no channels and 21 is not read by a function, which leaves 20
    // and 22.
    EXPECT_EQ(seen.ids, (std::vector<std::int32_t>{20, 22}));
    EXPECT_TRUE(seen.destinations);
    {
        kvrtest::ModalDialogDriver driver;
        driver.Then(Answer(seen, PressEscape));
        // A selection of one used channel still gets the window, and Escape refuses it.
        EXPECT_FALSE(ClearSelectedChannels(nullptr, {22}, &config, true));
    }
    EXPECT_EQ(world.LiveTrees, 0);
}

// The plain box replaces the usage window in two cases: asking is off, or none of the selected
// channels is in use.
TEST_F(ChannelAssignmentTest, ClearingWithoutUsedChannelsOrWithoutAskingShowsThePlainBox)
{
    kvrtest::ModalDialogDriver driver;
    kvrtest::ScriptedPrompts prompts;
    // The answers are used up in order, one per call below: Yes, No, Yes.
    prompts.Then(IDYES).Then(IDNO).Then(IDYES);
    EXPECT_TRUE(ClearSelectedChannels(nullptr, {20, 22}, &config, false));
    EXPECT_FALSE(ClearSelectedChannels(nullptr, {20}, &config, false));
    // Asking is on here, but 21 and 23 are unused, so the call falls back to the plain box.
    EXPECT_TRUE(ClearSelectedChannels(nullptr, {21, 23}, &config, true));
    ASSERT_EQ(prompts.Asked().size(), 3u);
    for (const PromptRequest& request : prompts.Asked()) {
        EXPECT_EQ(request.Text, Text("Warning: This action will clear all of the selected channels and their "
                                     "calibrations.\n\nDo you want to continue ?"));
        EXPECT_EQ(request.Caption, Text("Clear Channels"));
        // The default button is the first one, Yes, unlike the ConfirmWarning box, which defaults
        // to No.
        EXPECT_EQ(request.Flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON1);
    }
    // Nothing valid to clear: nothing is asked.
    EXPECT_TRUE(ClearSelectedChannels(nullptr, {}, &config, true));
    EXPECT_TRUE(ClearSelectedChannels(nullptr, {0, -1}, &config, false));
    // Still the three prompts from before, so the two calls without a valid id showed no box.
    EXPECT_EQ(prompts.Asked().size(), 3u);
    EXPECT_EQ(driver.Handled(), 0);
}

TEST_F(ChannelAssignmentTest, TheWarningQuestionDefaultsToNo)
{
    QWidget window;
    window.setWindowTitle(Text("Telemetry Setup"));
    window.show();
    window.activateWindow();
    // The prompt is expected to carry the active window's title, so the test cannot go on until
    // the activation has taken effect.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return QApplication::activeWindow() == &window; }));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES).Then(IDNO);
    EXPECT_TRUE(ConfirmWarning(RemoveAssignedChannelQuestion));
    EXPECT_FALSE(ConfirmWarning("Remove it ?"));
    EXPECT_EQ(prompts.Asked()[0].Text, Text("Are you sure you want to remove the assigned channel ?"));
    EXPECT_EQ(prompts.Asked()[0].Caption, Text("Telemetry Setup"));
    // MB_DEFBUTTON2 makes the second button of a Yes/No box the default, which is No.
    EXPECT_EQ(prompts.Asked()[0].Flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
}

// ---- Pickers ----------------------------------------------------------------------

TEST_F(ChannelAssignmentTest, PickingWithAnEmptyFieldPreselectsTheDefault)
{
    std::int16_t field = 0;
    kvrtest::ModalDialogDriver driver;
    driver.Then([](QWidget& window) {
        auto& form = dynamic_cast<TFormChannelSelect&>(window);
        EXPECT_EQ(form.HelpContext, 1087);
        EXPECT_TRUE(form.AvailableOnly()) << "a channel to read is one that is generated";
        // The offered set equals the world's OutputChannels.
        EXPECT_EQ(form.ChannelSelect->GetChannelIdSet(), (IdentSet{20, 21}));
        EXPECT_FALSE(form.ButtonSettings->isHidden());
        // The field is 0, so the default of 21 passed to PickChannel is selected; pressing OK then
        // writes it to the field.
        EXPECT_EQ(form.GetSelectedChannel(), 21);
        form.ButtonOk->click();
    });
    EXPECT_TRUE(PickChannel(nullptr, field, 21, -1, &config));
    EXPECT_EQ(field, 21);
}

// Three windows in a row: the picker, the settings opened from it, and the picker again. Edits
// made in the settings stay even though the picker is cancelled, which is why they are reported
// separately from the result.
TEST_F(ChannelAssignmentTest, CancellingLeavesTheFieldButReportsEditsMadeMeanwhile)
{
    std::int16_t field = 20;
    bool edited = false;
    kvrtest::ModalDialogDriver driver;
    driver.Then([](QWidget& window) {
        auto& form = dynamic_cast<TFormChannelSelect&>(window);
        // The field's own channel wins over the default of 22.
        EXPECT_EQ(form.GetSelectedChannel(), 20) << "the field's channel is selected";
        // Queued so that this action returns before the settings open; a direct click would run
        // their modal loop inside it.
        QMetaObject::invokeMethod(form.ButtonSettings, &QPushButton::click, Qt::QueuedConnection);
    });
    driver.Then([](QWidget& window) {
        auto& settings = dynamic_cast<TFormChannelSettings&>(window);
        settings.EditChannelName->setText(Text("Crank Speed"));
        settings.ButtonOK->click();
    });
    // Back in the picker once the settings closed.
    driver.Then([](QWidget& window) { dynamic_cast<TFormChannelSelect&>(window).ButtonCancel->click(); });
    EXPECT_FALSE(PickChannel(nullptr, field, 22, -1, &config, &edited));
    EXPECT_EQ(field, 20);
    EXPECT_TRUE(edited);
    // The new name is in the configuration itself, not just in the window.
    EXPECT_EQ(NameOf(*config.GetChannelList(), 20), "Crank Speed");
}

// Each combination of reading or assigning, with or without a set of data types, has its own help
// topic.
TEST_F(ChannelAssignmentTest, DataTypeSetsChooseTheHelpTopicAndTheOffer)
{
    const struct {
        bool assignment;
        bool withTypes;
        int topic;
    } cases[] = {{false, false, 1087}, {true, false, 1086}, {false, true, 1088}, {true, true, 1089}};
    for (const auto& c : cases) {
        // Channel 23 has no usage entry, so the confirming variant goes to the picker without a
        // question, and the single queued action is enough.
        std::int16_t field = 23;
        kvrtest::ModalDialogDriver driver;
        driver.Then([&](QWidget& window) {
            auto& form = dynamic_cast<TFormChannelSelect&>(window);
            EXPECT_EQ(form.HelpContext, c.topic) << c.assignment << c.withTypes;
            EXPECT_EQ(form.ChannelSelect->ExcludedDataTypes().count(9), 0u);
            // The set names the allowed types, and the picker holds the excluded ones: with {9, 1}
            // allowed, 7 is excluded and 9 is not. An empty set excludes neither.
            EXPECT_EQ(form.ChannelSelect->ExcludedDataTypes().count(7), c.withTypes ? 1u : 0u);
            form.ButtonCancel->click();
        });
        const DataTypeSet types = c.withTypes ? DataTypeSet{9, 1} : DataTypeSet{};
        if (c.assignment)
            PickChannelFilteredConfirm(nullptr, field, 0, -1, &config, types, {}, 0);
        else
            PickChannelFiltered(nullptr, field, 0, -1, &config, types, {}, 0);
    }
}

// The callback refuses 21 and accepts 20, so the first OK leaves the picker open and the second
// closes it.
TEST_F(ChannelAssignmentTest, TheAcceptCallbackCanKeepThePickerOpen)
{
    std::int16_t field = 0;
    std::vector<std::pair<std::int16_t, std::int32_t>> asked;
    const ChannelAcceptCallback accept = [&](std::int16_t id, std::int32_t argument) {
        asked.emplace_back(id, argument);
        return id != 21;
    };
    kvrtest::ModalDialogDriver driver;
    driver.Then([](QWidget& window) {
        auto& form = dynamic_cast<TFormChannelSelect&>(window);
        form.ChannelSelect->SelectChannel(21, -1, false);
        form.ButtonOk->click();
        EXPECT_TRUE(form.isVisible());
        form.ChannelSelect->SelectChannel(20, -1, false);
        form.ButtonOk->click();
    });
    EXPECT_TRUE(PickChannelFiltered(nullptr, field, 0, -1, &config, {}, accept, 9));
    EXPECT_EQ(field, 20);
    // One call per OK, each with the argument 9 passed to the picker unchanged.
    EXPECT_EQ(asked, (std::vector<std::pair<std::int16_t, std::int32_t>>{{21, 9}, {20, 9}}));
}

// A No ends the call before a picker opens; a Yes leads on to one, whose choice replaces the
// field's value.
TEST_F(ChannelAssignmentTest, ConfirmingPickersAskFirstAndThenAssign)
{
    std::int16_t field = 20;
    {
        WarningSeen seen;
        kvrtest::ModalDialogDriver driver;
        driver.Then(Answer(seen, PressNo));
        EXPECT_FALSE(PickChannelConfirm(nullptr, field, 0, -1, &config));
        // One window handled means that only the question was shown.
        EXPECT_EQ(driver.Handled(), 1) << "no picker after No";
    }
    WarningSeen seen;
    kvrtest::ModalDialogDriver driver;
    driver.Then(Answer(seen, PressYes));
    driver.Then([](QWidget& window) {
        auto& form = dynamic_cast<TFormChannelSelect&>(window);
        EXPECT_FALSE(form.AvailableOnly()) << "assignment offers every channel";
        EXPECT_EQ(form.CurrentChannel(), 20);
        // Channel 22 is not generated, so picking it relies on the assignment picker offering all
        // channels.
        form.ChannelSelect->SelectChannel(22, -1, false);
        form.ButtonOk->click();
    });
    EXPECT_TRUE(PickChannelConfirm(nullptr, field, 0, -1, &config));
    EXPECT_EQ(field, 22);
}

// Works from a channel list alone, without a configuration or a tree.
TEST_F(ChannelAssignmentTest, PickingFromAListNeedsNoConfiguration)
{
    auto filer = MakeFiler(AssignmentList());
    std::int16_t field = 0;
    kvrtest::ModalDialogDriver driver;
    driver.Then([&](QWidget& window) {
        auto& form = dynamic_cast<TFormChannelSelect&>(window);
        EXPECT_EQ(form.Filer(), filer.get());
        EXPECT_EQ(form.ChannelSelect->GetConfigTree(), nullptr);
        EXPECT_EQ(form.ChannelSelect->ListBoxChannels->count(), 0) << "nothing is generated without a configuration";
        // The list starts out empty, so unassigned channels have to be shown before 23 can be
        // selected.
        form.ChannelSelect->CheckBoxShowUnassignedFind->click();
        form.ChannelSelect->SelectChannel(23, -1, false);
        form.ButtonOk->click();
    });
    EXPECT_TRUE(PickChannelFromList(nullptr, field, 0, -1, filer.get()));
    EXPECT_EQ(field, 23);
    EXPECT_EQ(world.TreesMade, 0);
}

TEST_F(ChannelAssignmentTest, PickingSeveralChannelsBindsTheCallbackAsTheAddCheck)
{
    IdentSet selection;
    // Starts as true so that the false checked below must have been written by the call.
    bool edited = true;
    const ChannelAcceptCallback accept = [](std::int16_t id, std::int32_t argument) {
        EXPECT_EQ(argument, 0);
        return id != 21;
    };
    // The picker receives just a pointer, so the filter has to live until the dialog has closed.
    ChannelSelectExcludeId itemFilter(20);
    {
        kvrtest::ModalDialogDriver driver;
        driver.Then([&](QWidget& window) {
            auto& form = dynamic_cast<TFormChannelMultiSelect&>(window);
            EXPECT_EQ(form.windowTitle(), Text("Select Multiple Channels from Available Channels"));
            EXPECT_EQ(form.HelpContext, 1087);
            EXPECT_EQ(form.MaxChannels(), 3u);
            EXPECT_EQ(form.ChannelSelect->ItemFilter(), &itemFilter);
            // The callback turns 21 away when it is added, not when OK is pressed.
            EXPECT_FALSE(form.AddChannel(21));
            EXPECT_TRUE(form.AddChannel(20));
            form.ButtonOk->click();
        });
        EXPECT_TRUE(PickChannels(nullptr, selection, config, {}, &itemFilter, accept, 3, &edited));
        EXPECT_EQ(selection, (IdentSet{20}));
        EXPECT_FALSE(edited);
    }

    kvrtest::ModalDialogDriver none;
    none.Then([](QWidget& window) {
        auto& form = dynamic_cast<TFormChannelMultiSelect&>(window);
        // The limit of -5 passed below becomes 0, and adding 21 then fails although no callback is
        // given.
        EXPECT_EQ(form.MaxChannels(), 0u);
        EXPECT_FALSE(form.AddChannel(21));
        form.ButtonCancel->click();
    });
    EXPECT_FALSE(PickChannels(nullptr, selection, config, {}, nullptr, {}, -5));
}

// ---- Display helpers -------------------------------------------------------------------

TEST_F(ChannelAssignmentTest, ChannelNamesInControls)
{
    QLineEdit edit;
    QLabel label;
    TStdChannelField field;
    const struct {
        std::int16_t id;
        const char* text;
    } cases[] = {{0, ""}, {-3, ""}, {99, "Channel Not Found"}, {22, "Throttle"}};
    for (const auto& c : cases) {
        for (QWidget* control : {static_cast<QWidget*>(&edit), static_cast<QWidget*>(&label), static_cast<QWidget*>(&field)}) {
            // The old text proves that ids of 0 and below clear the control instead of leaving it
            // alone.
            control->setProperty("text", Text("old"));
            ShowChannelName(&config, control, c.id);
            EXPECT_EQ(control->property("text").toString(), Text(c.text)) << c.id;
        }
    }
}

// Covers a known channel, a channel of unknown type, an id that is not in the list, and a null
// filer.
TEST_F(ChannelAssignmentTest, BaseUnitsResolutionAndDescription)
{
    const CChannelListFiler* filer = config.GetChannelListFiler();
    const DisplayUnits base = GetChannelBaseUnits(filer, 23);
    EXPECT_EQ(base.GetDataType(), 1);
    EXPECT_EQ(base.GetUnits(), 1) << "kilopascal, not the channel's bar";
    // The exponent of -2 is the channel's own and gives the resolution 10^-2, shown below as 0.01
    // kPa.
    EXPECT_EQ(base.GetDecimalExponent(), -2);
    EXPECT_EQ(base.GetPrecision(), -1);
    try {
        GetChannelBaseUnits(filer, 99);
        // Reached only if the call above returns, so a missing exception fails the test.
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), Text("Could not get channel data for base units."));
    }
    EXPECT_EQ(ChannelResolutionText(filer, 23), Text("0.01 kPa"));
    EXPECT_EQ(ChannelUnitsDescription(filer, 23), Text("kilopascal (kPa)"));
    // Channel 24 exists but has a type without units, and 99 does not exist. The text helpers give
    // an empty text for both, whereas GetChannelBaseUnits throws for 99.
    for (std::int16_t broken : {24, 99}) {
        EXPECT_TRUE(ChannelResolutionText(filer, broken).isEmpty()) << broken;
        EXPECT_TRUE(ChannelUnitsDescription(filer, broken).isEmpty()) << broken;
    }
    EXPECT_TRUE(ChannelResolutionText(nullptr, 23).isEmpty());
    QLabel label;
    ShowChannelResolution(filer, &label, 20);
    // Compared with the helper's own result; the check after it rules out a match of two empty
    // texts.
    EXPECT_EQ(label.text(), ChannelResolutionText(filer, 20));
    EXPECT_FALSE(label.text().isEmpty());
}

} // namespace

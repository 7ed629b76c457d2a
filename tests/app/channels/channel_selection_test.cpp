/*
 * Drives the single and the multiple channel picker with clicks, key events and direct calls to
 * their handlers, over a fake channel world. Message boxes and the modal settings dialog are
 * answered by scripts, which must be queued before the action that opens them. The fixtures share
 * one list of four channels, and they reset TChannelSelect::LastPageIndex because that static
 * carries the chosen page from one picker to the next. The multiple picker edits the caller's
 * selection set in place, so its tests compare the set, the visible list and the callbacks with
 * one another.
 */
#include "app/channels/channel_multi_select.h"
#include "app/channels/channel_select.h"
#include "app/channels/channel_select_dialog.h"
#include "app/channels/channel_settings.h"
#include "app/controls/std_controls.h"
#include "app/help/html_help.h"
#include "tests/app/channels/channel_windows_support.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

using namespace chanwin;

namespace {

// 20 and 21 are generated; 22 is free.
ChannelList GeneratedList()
{
    // The fourth argument of Entry is the data type: 9, 23, 7 and 1. The four types differ, and
    // the filter test counts on that when it works out how many channels remain.
    ChannelList list = CategoriesOnly();
    list.AddChannel(Entry(20, "Engine Speed", 2, 9, 2));
    list.AddChannel(Entry(21, "Gear", 2, 23, 0));
    list.AddChannel(Entry(22, "Throttle", 2, 7, 0));
    list.AddChannel(Entry(23, "Oil Pressure", 3, 1, 1));
    return list;
}

void Show(QDialog& dialog)
{
    dialog.show();
    dialog.activateWindow();
    // A window is activated through the event loop, so the focus checks that follow would be
    // unreliable without this wait. A failed ASSERT returns from Show alone; the calling test runs
    // on.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return dialog.isActiveWindow(); }));
}

std::vector<std::intptr_t> HelpTopicsOf(QPushButton* help)
{
    std::vector<std::intptr_t> topics;
    // The handler refers to the local vector, so it has to be taken off again before this function
    // returns.
    SetApplicationHelpHandler([&](unsigned, std::intptr_t data) {
        topics.push_back(data);
        return true;
    });
    help->click();
    SetApplicationHelpHandler(nullptr);
    return topics;
}

class ChannelSelectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reset before and after each test, so that a page remembered by one picker cannot decide
        // where a picker in another test opens.
        TChannelSelect::LastPageIndex = -1;
        world.KvrConfigs.push_back(&config);
    }
    void TearDown() override { TChannelSelect::LastPageIndex = -1; }

    FakeChannelWorld world;
    ChannelTestConfig config{GeneratedList()};
};

// ---- TFormChannelSelect ------------------------------------------------------------

TEST_F(ChannelSelectionTest, TheSingleDialogShowsThePickerWithItsButtons)
{
    auto filer = MakeFiler(GeneratedList());
    // Both flags are true here: the Edit button is offered and the picker is in available-channels
    // mode. The second form below passes false for both and shows the opposite of each setting.
    TFormChannelSelect form(nullptr, filer.get(), true, IdentSet{20, 21}, true, 0);
    Show(form);
    EXPECT_EQ(form.windowTitle(), Text("Select Channel"));
    EXPECT_EQ(form.HelpContext, 1087);
    // The object names matter as well as the members, since other code can find these parts by
    // name alone.
    EXPECT_EQ(form.findChild<QWidget*>("ChannelPanel"), form.ChannelPanel);
    EXPECT_EQ(form.ChannelSelect->parentWidget(), form.ChannelPanel);
    // Each pair is an object name and the caption expected on that button.
    const char* buttons[][2] = {{"ButtonOk", "OK"}, {"ButtonCancel", "Cancel"}, {"ButtonHelp", "&Help"},
                                {"ButtonSettings", "&Edit..."}};
    for (const auto& b : buttons) {
        auto* button = form.findChild<TStdButton*>(b[0]);
        ASSERT_NE(button, nullptr) << b[0];
        EXPECT_EQ(button->text(), Text(b[1]));
    }
    EXPECT_TRUE(form.ButtonOk->isDefault());
    EXPECT_FALSE(form.ButtonSettings->isHidden());
    EXPECT_TRUE(form.ChannelSelect->ShowUnassignedControls);
    EXPECT_EQ(form.Filer(), filer.get());
    auto* functions = dynamic_cast<FakeFunctionsFrame*>(form.ChannelSelect->FunctionSummary);
    EXPECT_FALSE(functions->ShowUses);
    EXPECT_TRUE(functions->ShowGenerates);
    EXPECT_EQ(functions->DisplayOption, 1);
    // The Help button passes on the form's own HelpContext, 1087 in this mode.
    EXPECT_EQ(HelpTopicsOf(form.ButtonHelp), (std::vector<std::intptr_t>{1087}));
    // Nothing is picked yet: OK and Edit wait for a channel.
    EXPECT_FALSE(form.ButtonOk->isEnabled());
    EXPECT_FALSE(form.ButtonSettings->isEnabled());
    // Selecting in the picker is enough to update the buttons; no click or focus change is needed.
    form.ChannelSelect->SelectChannel(21, -1, false);
    EXPECT_TRUE(form.ButtonOk->isEnabled());
    EXPECT_TRUE(form.ButtonSettings->isEnabled());
    EXPECT_EQ(form.focusWidget(), form.ChannelSelect->EditChannelName);
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath("channel_select_dialog.png")));

    // This form is never shown. The current channel passed as the last argument, 20, is already
    // selected once the constructor is done.
    TFormChannelSelect all(nullptr, filer.get(), false, IdentSet{20, 21}, false, 20);
    EXPECT_EQ(all.HelpContext, 1086);
    EXPECT_TRUE(all.ButtonSettings->isHidden());
    EXPECT_FALSE(all.ChannelSelect->ShowUnassignedControls);
    auto* allFunctions = dynamic_cast<FakeFunctionsFrame*>(all.ChannelSelect->FunctionSummary);
    EXPECT_TRUE(allFunctions->ShowUses);
    EXPECT_FALSE(allFunctions->ShowGenerates);
    EXPECT_EQ(allFunctions->DisplayOption, 2);
    EXPECT_EQ(all.GetSelectedChannel(), 20);
}

TEST_F(ChannelSelectionTest, AChannelGeneratedElsewhereIsRefusedInAllChannelsMode)
{
    // Marks 21 as generated by "Gear Detection". That name can reach the message only through a
    // device configuration; a form built from a bare channel list falls back to the text without a
    // name.
    world.Usage[21] = {true, "Gear Detection", true};
    const struct {
        CDeviceConfig* config;
        bool named;
    } runs[] = {{&config, true}, {nullptr, false}};
    auto filer = MakeFiler(GeneratedList());
    for (const auto& run : runs) {
        // The two runs use different constructors, so the form is held by pointer and built in the
        // branch.
        std::unique_ptr<TFormChannelSelect> form;
        if (run.config != nullptr)
            form = std::make_unique<TFormChannelSelect>(nullptr, run.config, true, IdentSet{20, 21}, false, 20);
        else
            form = std::make_unique<TFormChannelSelect>(nullptr, filer.get(), true, IdentSet{20, 21}, false, 20);
        Show(*form);
        kvrtest::ScriptedPrompts prompts;
        // The answer is queued first because the message box opens, and must be answered, inside
        // the click on OK.
        prompts.Then(IDOK);
        form->ChannelSelect->SelectChannel(21, -1, false);
        form->ButtonOk->click();
        // Checked with ASSERT because Last() is read right after it and needs a prompt to exist.
        ASSERT_EQ(prompts.Asked().size(), 1u);
        EXPECT_EQ(prompts.Last().Text,
                  run.named ? Text("This channel is already being generated by\n\n\"Gear Detection\"\n\n"
                                   "Select a different channel.")
                            : Text("This channel is already being generated.\nSelect a different channel."));
        EXPECT_EQ(prompts.Last().Caption, Text("Select Channel"));
        EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
        EXPECT_TRUE(form->isVisible());
        EXPECT_NE(form->result(), QDialog::Accepted);

        // The channel the caller has now may be kept.
        form->ChannelSelect->SelectChannel(20, -1, false);
        // 20 is in the generated set just as 21 is. It passes because it was given to the
        // constructor as the current channel.
        form->ButtonOk->click();
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_EQ(form->GetSelectedChannel(), 20);
    }
}

TEST_F(ChannelSelectionTest, TheAlreadyGeneratedTextCanBeSetByTheCaller)
{
    auto filer = MakeFiler(GeneratedList());
    // With -1 there is no current channel that would be exempt, so 21 is refused.
    TFormChannelSelect form(nullptr, filer.get(), false, IdentSet{21}, false, -1);
    // The caller supplies just the first sentence, without its full stop. The dialog adds the
    // stop, a line break and "Select a different channel."
    form.SetAlreadyGeneratedMessage(Text("This output is taken"));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form.ChannelSelect->SelectChannel(21, -1, false);
    form.ButtonOkClick();
    EXPECT_EQ(prompts.Last().Text, Text("This output is taken.\nSelect a different channel."));
}

TEST_F(ChannelSelectionTest, AvailableModeNeverRefusesAGeneratedChannel)
{
    // The same usage that leads to a refusal in all-channels mode. The mode flag is what lets 21
    // through here, with no prompt scripted.
    world.Usage[21] = {true, "Gear Detection", true};
    TFormChannelSelect form(nullptr, &config, true, IdentSet{20, 21}, true, 20);
    Show(form);
    form.ChannelSelect->SelectChannel(21, -1, false);
    form.ButtonOk->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.GetSelectedChannel(), 21);
}

TEST_F(ChannelSelectionTest, OkWithoutAChannelAsksForOne)
{
    // Must be set before the form is built, because the picker chooses its opening page during
    // construction.
    TChannelSelect::LastPageIndex = TChannelSelect::CategoryPage;
    auto filer = MakeFiler(GeneratedList());
    TFormChannelSelect form(nullptr, filer.get(), true, IdentSet{}, false, -1);
    Show(form);
    // A top-level node of the tree is a category, so there is a current item but no channel.
    form.ChannelSelect->TreeViewChannels->setCurrentItem(form.ChannelSelect->TreeViewChannels->topLevelItem(0));
    EXPECT_FALSE(form.ButtonOk->isEnabled());
    EXPECT_FALSE(form.ButtonSettings->isEnabled());
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    // OK is disabled at this point and click() on a disabled button does nothing, so the handler
    // is called directly to reach the message.
    form.ButtonOkClick();
    EXPECT_EQ(prompts.Last().Text, Text("You should select a channel or click on Cancel to exit."));
    EXPECT_EQ(prompts.Last().Caption, Text("Select Channel"));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(ChannelSelectionTest, TheValidatorDecidesLastWithItsContext)
{
    auto filer = MakeFiler(GeneratedList());
    TFormChannelSelect form(nullptr, filer.get(), false, IdentSet{}, false, -1);
    std::vector<std::pair<std::int16_t, int>> asked;
    // The validator captures this by reference, so the verdict can change between two attempts
    // without installing a new validator.
    bool answer = false;
    form.SetValidator(
        [&](std::int16_t id, int context) {
            asked.emplace_back(id, context);
            return answer;
        },
        7);
    Show(form);
    form.ChannelSelect->SelectChannel(22, -1, false);
    // 22 passes the other checks, so the dialog now stays open on the validator's word alone.
    form.ButtonOk->click();
    EXPECT_TRUE(form.isVisible()) << "refused without a message of its own";
    answer = true;
    // A double click on a channel confirms the choice as OK does.
    emit form.ChannelSelect->ListBoxChannels->itemDoubleClicked(form.ChannelSelect->ListBoxChannels->currentItem());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // One entry for OK and one for the double click: selecting a channel does not ask the
    // validator, and both ways of confirming do. The context 7 comes back unchanged.
    EXPECT_EQ(asked, (std::vector<std::pair<std::int16_t, int>>{{22, 7}, {22, 7}}));
}

TEST_F(ChannelSelectionTest, OnlyTheChosenDataTypesAreOffered)
{
    auto filer = MakeFiler(GeneratedList());
    TFormChannelSelect form(nullptr, filer.get(), false, IdentSet{}, false, -1);
    // The numbers are data types, not channel ids. Types 1 and 7 leave Oil Pressure and Throttle,
    // and the other 23 types become the excluded set.
    form.SetAvailableChannels({1, 7});
    EXPECT_EQ(form.ChannelSelect->ExcludedDataTypes().size(), 23u);
    EXPECT_EQ(form.ChannelSelect->ListBoxChannels->count(), 2);
    // An empty set lifts the restriction instead of offering nothing, so the four channels are
    // back.
    form.SetAvailableChannels({});
    EXPECT_EQ(form.ChannelSelect->ListBoxChannels->count(), 4);
    // Type 9 belongs to Engine Speed alone, which takes the count from 4 to 3.
    form.SetExcludedDataTypes({9});
    EXPECT_EQ(form.ChannelSelect->ListBoxChannels->count(), 3);
    // A filter works together with the excluded types and does not replace them: without 20 and
    // 22, Gear and Oil Pressure remain. The form takes ownership of the filter.
    form.AddFilter(std::make_unique<ChannelSelectExcludeId>(22));
    EXPECT_EQ(form.ChannelSelect->ListBoxChannels->count(), 2);
}

TEST_F(ChannelSelectionTest, SelectingTheDefaultTellsWhenItIsNotOffered)
{
    auto filer = MakeFiler(GeneratedList());
    // In available mode with 20 as the only generated channel, 22 exists in the list but is not
    // offered.
    TFormChannelSelect form(nullptr, filer.get(), false, IdentSet{20}, true, -1);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    // This is the form's own SelectChannel, which reports a channel it cannot offer. The other
    // tests mostly call the picker's method of that name.
    form.SelectChannel(22, -1);
    EXPECT_EQ(prompts.Last().Text, Text("The default channel for this selection is:\n\n     \"Throttle\"\n\n"
                                        "This channel is not being generated."));
    EXPECT_EQ(prompts.Last().Caption, Text("Select from Available Channels"));
    form.SelectChannel(20, -1);
    EXPECT_EQ(form.GetSelectedChannel(), 20);
    // Still one prompt: selecting 20, which is offered, is silent.
    EXPECT_EQ(prompts.Asked().size(), 1u);
}

TEST_F(ChannelSelectionTest, EditStoresTheSettingsAndShowsTheNewName)
{
    TChannelSelect::LastPageIndex = TChannelSelect::CategoryPage;
    // Built from the configuration, so that an edit is stored in that configuration's channel
    // list, which is read again below.
    TFormChannelSelect form(nullptr, &config, true, IdentSet{}, false, 22);
    Show(form);
    EXPECT_EQ(form.Filer(), config.GetChannelListFiler());
    {
        kvrtest::ModalDialogDriver driver;
        // The settings dialog runs modally inside click(), so these steps must be queued before
        // the button is pressed.
        driver.Then([](QWidget& window) {
            // The cast to a reference throws if some other window has opened, so the steps cannot
            // act on the wrong dialog.
            auto& settings = dynamic_cast<TFormChannelSettings&>(window);
            EXPECT_EQ(settings.ChannelId(), 22);
            EXPECT_TRUE(settings.grab().save(kvrtest::ArtefactPath("channel_select_edit.png")));
            settings.EditChannelName->setText(Text("Throttle Position"));
            settings.ButtonOK->click();
        });
        form.ButtonSettings->click();
    }
    EXPECT_TRUE(form.ChannelsEdited);
    // The new name has to arrive in three places: the stored list, the picker's tree node, and the
    // world's log of renames as a pair of old and new name.
    EXPECT_EQ(NameOf(*config.GetChannelList(), 22), "Throttle Position");
    EXPECT_EQ(ChannelNode(*form.ChannelSelect, 22)->text(0), Text("Throttle Position"));
    EXPECT_EQ(world.Renames, (std::vector<std::pair<std::string, std::string>>{{"Throttle", "Throttle Position"}}));
    EXPECT_EQ(form.GetSelectedChannel(), 22);

    // Cancelled settings change nothing.
    TFormChannelSelect other(nullptr, &config, true, IdentSet{}, false, 22);
    Show(other);
    kvrtest::ModalDialogDriver cancel;
    cancel.Then([](QWidget& window) { dynamic_cast<TFormChannelSettings&>(window).ButtonCancel->click(); });
    other.ButtonSettings->click();
    // The flag belongs to one form, so the edit made through the first form does not show here.
    EXPECT_FALSE(other.ChannelsEdited);
}

TEST_F(ChannelSelectionTest, ClosingRemembersThePageForTheNextPicker)
{
    auto filer = MakeFiler(GeneratedList());
    {
        TFormChannelSelect form(nullptr, filer.get(), false, IdentSet{}, false, -1);
        Show(form);
        // SetUp left the remembered page at -1, so the value checked after the block can come only
        // from this form.
        form.ChannelSelect->PageControl1->setCurrentIndex(TChannelSelect::CategoryPage);
        EXPECT_EQ(form.focusWidget(), form.ChannelSelect->TreeViewChannels) << "the page's control takes the focus";
        // The page is remembered on Cancel too, not just when a channel is accepted.
        form.ButtonCancel->click();
    }
    EXPECT_EQ(TChannelSelect::LastPageIndex, TChannelSelect::CategoryPage);
    TFormChannelSelect next(nullptr, filer.get(), false, IdentSet{}, false, -1);
    // Read without showing the form, so the page must already be set by the constructor.
    EXPECT_EQ(next.ChannelSelect->PageControl1->currentIndex(), TChannelSelect::CategoryPage);
}

// ---- TFormChannelMultiSelect -----------------------------------------------------------

class ChannelMultiSelectTest : public ChannelSelectionTest {
protected:
    // The form works on the fixture's selection itself, not on a copy. A test that wants ids
    // selected from the start must fill the set before it calls Open, and the set must outlive the
    // form.
    std::unique_ptr<TFormChannelMultiSelect> Open(unsigned maxChannels, bool availableOnly = false)
    {
        auto form = std::make_unique<TFormChannelMultiSelect>(nullptr, selection, nullptr, maxChannels, &config,
                                                              IdentSet{20, 21}, availableOnly);
        return form;
    }

    void Pick(TFormChannelMultiSelect& form, std::int16_t id)
    {
        form.ChannelSelect->SelectChannel(id, -1, false);
        // The Add button is enabled only while the focus is on the picker's side, so selecting a
        // channel without moving the focus would not be enough.
        form.ChannelSelect->ListBoxChannels->setFocus();
    }

    QStringList Captions(const TFormChannelMultiSelect& form) const
    {
        // Reads the visible list, which is kept apart from the selection set and can hold fewer
        // entries than it.
        QStringList captions;
        for (int i = 0; i < form.SelectedChannels->topLevelItemCount(); ++i)
            captions << form.SelectedChannels->topLevelItem(i)->text(0);
        return captions;
    }

    IdentSet selection;
};

TEST_F(ChannelMultiSelectTest, TheDialogNamesItsPartsAndItsMode)
{
    auto form = Open(8, true);
    Show(*form);
    EXPECT_EQ(form->windowTitle(), Text("Select Multiple Channels from Available Channels"));
    EXPECT_EQ(form->HelpContext, 1087);
    EXPECT_EQ(form->SelectedChannels->headerItem()->text(0), Text("Selected Channels"));
    EXPECT_EQ(form->SelectedChannels->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(form->ButtonAddChannel->toolTip(), Text("Add to selection (ALT+A)"));
    EXPECT_EQ(form->ButtonRemoveChannel->toolTip(), Text("Remove from selection (ALT+R)"));
    EXPECT_EQ(form->AvTimeLabel->text(), Text("Time available :"));
    EXPECT_EQ(form->AvMemLabel->text(), Text("Logging memory :"));
    for (const char* name : {"ButtonPanel", "SelectPanel", "ChannelPanel", "SelectedChannels", "ButtonAddChannel",
                             "ButtonRemoveChannel", "LabelAvailableTime", "LogMemLabel", "ButtonSettings"})
        EXPECT_NE(form->findChild<QWidget*>(name), nullptr) << name;
    EXPECT_TRUE(form->AvTimeLabel->isHidden()) << "no read-out without OnSelectionChanged";
    EXPECT_TRUE(form->ChannelSelect->DragEnabled());
    EXPECT_EQ(form->ChannelSelect->GetSelectedChannel(), -1) << "no current channel";
    Pick(*form, 20);
    // Puts one entry in the list so that the saved picture shows a filled dialog.
    form->ButtonAddClick();
    EXPECT_TRUE(form->grab().save(kvrtest::ArtefactPath("channel_multi_select.png")));

    // The mode decides the title and the help topic, with the same two topics as in the single
    // dialog: 1087 for available channels, 1086 for all.
    auto all = Open(8, false);
    EXPECT_EQ(all->windowTitle(), Text("Select Multiple Channels from All Channels"));
    EXPECT_EQ(all->HelpContext, 1086);
    EXPECT_EQ(HelpTopicsOf(all->ButtonHelp), (std::vector<std::intptr_t>{1086}));
}

TEST_F(ChannelMultiSelectTest, TheLimitDisablesAddingUntilAChannelIsRemoved)
{
    auto form = Open(2);
    Show(*form);
    int changes = 0;
    // Set after Show on purpose for the count: the dialog also calls this once when it opens, and
    // that call would turn the 2 expected below into 3.
    form->OnSelectionChanged = [&](std::int16_t, int, QLabel*, const IdentSet*) { ++changes; };

    Pick(*form, 20);
    ASSERT_TRUE(form->ButtonAddChannel->isEnabled());
    // Alt+A on the channel list adds 20 and the button adds 22, so both routes are covered before
    // the limit of 2 is reached.
    QKeyEvent altA(QEvent::KeyPress, Qt::Key_A, Qt::AltModifier, Text("a"));
    QApplication::sendEvent(form->ChannelSelect->ListBoxChannels, &altA);
    Pick(*form, 22);
    form->ButtonAddChannel->click();
    EXPECT_EQ(selection, (IdentSet{20, 22}));
    EXPECT_EQ(Captions(*form), (QStringList{Text("Engine Speed"), Text("Throttle")}));
    EXPECT_EQ(changes, 2);

    Pick(*form, 23);
    EXPECT_FALSE(form->ButtonAddChannel->isEnabled());
    QKeyEvent again(QEvent::KeyPress, Qt::Key_A, Qt::AltModifier, Text("a"));
    QApplication::sendEvent(form->ChannelSelect->ListBoxChannels, &again);
    EXPECT_EQ(selection, (IdentSet{20, 22})) << "Alt+A does nothing at the limit";
    // The limit is kept in AddChannel itself, so a direct call is refused as well as the button
    // and the key.
    EXPECT_FALSE(form->AddChannel(23));

    form->SelectedChannels->setFocus();
    form->SelectedChannels->topLevelItem(0)->setSelected(true);
    // Remove needs the focus in this list and a selected item. Its state may follow only after
    // events are processed, hence the wait.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return form->ButtonRemoveChannel->isEnabled(); }));
    EXPECT_FALSE(form->ButtonAddChannel->isEnabled()) << "the list has the focus";
    QKeyEvent altR(QEvent::KeyPress, Qt::Key_R, Qt::AltModifier, Text("r"));
    QApplication::sendEvent(form->SelectedChannels, &altR);
    // Item 0 was Engine Speed, id 20, so 22 is left.
    EXPECT_EQ(selection, (IdentSet{22}));
    EXPECT_EQ(ChannelNode(*form->ChannelSelect, 20)->data(0, TChannelSelect::ImageIndexRole).toInt(),
              TChannelSelect::CandidateImage)
        << "a removed channel is unmarked";
    // With one of two places taken, picking another channel enables Add again.
    Pick(*form, 23);
    EXPECT_TRUE(form->ButtonAddChannel->isEnabled());
}

TEST_F(ChannelMultiSelectTest, AddedChannelsAreMarkedAndRemovedOnesUnmarked)
{
    auto form = Open(8, true);
    Show(*form);
    Pick(*form, 21);
    form->ButtonAddClick();
    EXPECT_EQ(ChannelNode(*form->ChannelSelect, 21)->data(0, TChannelSelect::ImageIndexRole).toInt(),
              TChannelSelect::MarkedImage);
    // Adding does not select the new entry. The signal names item 0, yet nothing is removed,
    // because the handler goes by the selected items and not by the item it is given.
    emit form->SelectedChannels->itemDoubleClicked(form->SelectedChannels->topLevelItem(0), 0);
    EXPECT_EQ(form->SelectedChannels->topLevelItemCount(), 1) << "a double click removes the selected items only";
    form->SelectedChannels->topLevelItem(0)->setSelected(true);
    emit form->SelectedChannels->itemDoubleClicked(form->SelectedChannels->topLevelItem(0), 0);
    EXPECT_TRUE(selection.empty());
    EXPECT_EQ(ChannelNode(*form->ChannelSelect, 21)->data(0, TChannelSelect::ImageIndexRole).toInt(),
              TChannelSelect::CandidateImage);
}

TEST_F(ChannelMultiSelectTest, RefusedAdditionsChangeNothing)
{
    auto form = Open(8);
    std::vector<std::pair<std::int16_t, int>> checked;
    // One value handed to both callbacks, so a caller can tell apart the dialogs that share a
    // handler.
    form->CallbackContext = 5;
    form->CanAddChannel = [&](std::int16_t id, int context) {
        checked.emplace_back(id, context);
        return id != 22;
    };
    std::vector<std::int16_t> told;
    const IdentSet* toldSelection = nullptr;
    QLabel* toldLabel = nullptr;
    // Called after a successful addition only, which is why the three refusals below leave a
    // single entry in told.
    form->OnSelectionChanged = [&](std::int16_t id, int context, QLabel* label, const IdentSet* current) {
        EXPECT_EQ(context, 5);
        told.push_back(id);
        toldLabel = label;
        toldSelection = current;
    };
    EXPECT_TRUE(form->AddChannel(20));
    EXPECT_FALSE(form->AddChannel(20)) << "already selected";
    EXPECT_FALSE(form->AddChannel(22)) << "the callback refuses";
    EXPECT_FALSE(form->AddChannel(99)) << "not in the dictionary";
    EXPECT_EQ(selection, (IdentSet{20}));
    EXPECT_EQ(form->SelectedChannels->topLevelItemCount(), 1);
    EXPECT_EQ(told, (std::vector<std::int16_t>{20}));
    EXPECT_EQ(toldLabel, form->LabelAvailableTime);
    // The callback gets the address of the caller's own set, not of a copy.
    EXPECT_EQ(toldSelection, &selection);
    // The list shows the order of the checks. The second 20 is missing, so a duplicate is refused
    // before the callback is asked; 99 is present, so the dictionary is consulted after it.
    EXPECT_EQ(checked, (std::vector<std::pair<std::int16_t, int>>{{20, 5}, {22, 5}, {99, 5}}));
}

// The read-out follows the selection both ways: taking a channel out is told
// with what is left, so that the figure stays the selection's own.
TEST_F(ChannelMultiSelectTest, TakingAChannelOutIsToldWithWhatIsLeft)
{
    auto form = Open(8);
    std::vector<std::pair<std::int16_t, IdentSet>> told;
    form->OnSelectionChanged = [&](std::int16_t id, int, QLabel* label, const IdentSet* current) {
        EXPECT_EQ(label, form->LabelAvailableTime);
        // The set is copied at each call because the pointer leads to the live selection: stored
        // pointers would all show the final {21}. A null pointer is recorded as {-1}, which
        // matches no expected entry.
        told.emplace_back(id, current != nullptr ? *current : IdentSet{-1});
    };
    ASSERT_TRUE(form->AddChannel(20));
    ASSERT_TRUE(form->AddChannel(21));
    form->RemoveItem(form->SelectedChannels->topLevelItem(0));
    // Additions are told with the new id and a set that already contains it. The removal of 20 is
    // told with id 0, not 20, and with the remaining {21}.
    const std::vector<std::pair<std::int16_t, IdentSet>> expected{{20, {20}}, {21, {20, 21}}, {0, {21}}};
    EXPECT_EQ(told, expected);
}

TEST_F(ChannelMultiSelectTest, TheReadOutIsShownAndFilledWhenTheDialogOpens)
{
    auto form = Open(8);
    std::vector<std::pair<std::int16_t, const IdentSet*>> told;
    // Must be set before Show: the labels appear, and the first call is made, when the dialog
    // opens with a callback in place.
    form->OnSelectionChanged = [&](std::int16_t id, int, QLabel* label, const IdentSet* current) {
        told.emplace_back(id, current);
        label->setText(Text("1:23:45"));
    };
    Show(*form);
    for (QLabel* label : {form->AvTimeLabel, form->LabelAvailableTime, form->AvMemLabel, form->LogMemLabel})
        EXPECT_FALSE(label->isHidden()) << label->objectName().toStdString();
    ASSERT_EQ(told.size(), 1u);
    // The opening call has id 0 and no set at all, although the selection exists and is empty. A
    // handler therefore has to accept a null pointer.
    EXPECT_EQ(told[0], (std::pair<std::int16_t, const IdentSet*>{0, nullptr}));
    EXPECT_EQ(form->LabelAvailableTime->text(), Text("1:23:45"));
}

TEST_F(ChannelMultiSelectTest, OkAddsThePickedChannelWhenTheListIsEmpty)
{
    auto form = Open(8);
    Show(*form);
    // Nothing picked: the dialog stays open without a word.
    form->ButtonOkClick();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(selection.empty());

    Pick(*form, 22);
    // With an empty list, OK first adds the channel picked in the picker and then accepts, so a
    // single channel needs no separate Add.
    form->ButtonOk->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(selection, (IdentSet{22}));
}

TEST_F(ChannelMultiSelectTest, CancelKeepsWhatWasDoneToTheSelection)
{
    selection = {23};
    auto form = Open(8);
    Show(*form);
    EXPECT_EQ(form->SelectedChannels->topLevelItemCount(), 0) << "ids already selected are not listed";
    // Not being listed does not make 23 free: the duplicate check looks at the set.
    EXPECT_FALSE(form->AddChannel(23));
    form->AddChannel(22);
    form->ButtonCancel->click();
    EXPECT_EQ(form->result(), QDialog::Rejected);
    // Additions go into the caller's set at once and Cancel does not take them back. A caller that
    // wants to drop them has to pass a copy.
    EXPECT_EQ(selection, (IdentSet{22, 23}));
}

TEST_F(ChannelMultiSelectTest, EnterInTheSearchAddsThePickedChannel)
{
    auto form = Open(8);
    Show(*form);
    form->ChannelSelect->EditChannelName->setFocus();
    // The lower-case "thr" finds "Throttle", the one name in the list that contains it, so the
    // search ignores case and picks 22.
    form->ChannelSelect->EditChannelName->setText(Text("thr"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form->ChannelSelect->EditChannelName, &enter);
    EXPECT_EQ(selection, (IdentSet{22}));
    EXPECT_TRUE(form->isVisible()) << "Enter does not press OK";
}

TEST_F(ChannelMultiSelectTest, DragsBetweenThePickerAndTheListAddAndRemove)
{
    auto form = Open(8);
    Show(*form);
    // The check goes by the widget a drag comes from. Both views of the picker may drop onto the
    // list; a button or the list itself may not.
    EXPECT_TRUE(form->DragOverSelectedChans(form->ChannelSelect->TreeViewChannels));
    EXPECT_TRUE(form->DragOverSelectedChans(form->ChannelSelect->ListBoxChannels));
    EXPECT_FALSE(form->DragOverSelectedChans(form->ButtonOk));
    EXPECT_FALSE(form->DragOverSelectedChans(form->SelectedChannels));
    Pick(*form, 22);
    // The drop handler is called directly, and it adds the channel currently picked.
    form->DragDropOntoSelectedChans(form->ChannelSelect->ListBoxChannels);
    Pick(*form, 23);
    form->DragDropOntoSelectedChans(form->ChannelSelect->ListBoxChannels);
    EXPECT_EQ(selection, (IdentSet{22, 23}));

    // The way back is the mirror image: the picker accepts drags from the selected list and
    // refuses those from its own tree.
    EXPECT_TRUE(form->DragOverChanSelectCtrl(form->SelectedChannels));
    EXPECT_FALSE(form->DragOverChanSelectCtrl(form->ChannelSelect->TreeViewChannels));
    form->SelectedChannels->setFocus();
    form->SelectedChannels->topLevelItem(0)->setSelected(true);
    ASSERT_TRUE(kvrtest::WaitFor([&] { return form->ButtonRemoveChannel->isEnabled(); }));
    // The cursor depends on how many items are selected, so it changes as soon as the second one
    // joins.
    EXPECT_EQ(form->SelectedDragCursor(), TFormChannelMultiSelect::SingleItemDragCursor);
    form->SelectedChannels->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(form->SelectedDragCursor(), TFormChannelMultiSelect::MultipleItemsDragCursor);
    // The drop removes each selected item, here both 22 and 23, and not just one dragged entry.
    form->DragDropOntoChanSelectCtrl(form->SelectedChannels);
    EXPECT_TRUE(selection.empty());
}

TEST_F(ChannelMultiSelectTest, EnteringTheListSelectsItsFirstItem)
{
    auto form = Open(8);
    Show(*form);
    form->AddChannel(20);
    form->AddChannel(21);
    form->SelectedChannels->setFocus();
    // No item was selected by the test. The first one is selected as a result of the focus
    // arriving, which may need the event loop.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return form->SelectedChannels->topLevelItem(0)->isSelected(); }));
    EXPECT_TRUE(form->ButtonRemoveChannel->isEnabled());
    // Edit acts on the picker's channel, so it is off while the focus is in the list. OK stays
    // available because the list has entries.
    EXPECT_FALSE(form->ButtonSettings->isEnabled());
    EXPECT_TRUE(form->ButtonOk->isEnabled());
}

TEST_F(ChannelMultiSelectTest, EditRenamesTheSelectedItemToo)
{
    auto form = Open(8);
    Show(*form);
    form->AddChannel(22);
    // Needed although 22 is already in the list: it makes 22 the picker's channel and moves the
    // focus there, which enables Edit.
    Pick(*form, 22);
    kvrtest::ModalDialogDriver driver;
    driver.Then([](QWidget& window) {
        auto& settings = dynamic_cast<TFormChannelSettings&>(window);
        settings.EditChannelName->setText(Text("Throttle Angle"));
        settings.ButtonOK->click();
    });
    form->ButtonSettings->click();
    EXPECT_TRUE(form->ChannelsEdited);
    // The entry was added under the name "Throttle". A single caption here means it was renamed in
    // place and not added a second time.
    EXPECT_EQ(Captions(*form), QStringList{Text("Throttle Angle")});
}

} // namespace

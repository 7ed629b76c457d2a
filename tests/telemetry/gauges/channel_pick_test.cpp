/*
 * Tests the helpers that pick a channel and show its name, and the control list that drops widgets
 * as they are destroyed. The pick tests queue a step for the channel dialog, call a select
 * function and check the channel variable, which must change on OK alone. The list tests then
 * destroy widgets and lists in different orders to show who owns what.
 */
#include "telemetry/gauges/channel_pick.h"
#include "telemetry/gauges/safe_control_list.h"

#include "app/channels/channel_select.h"
#include "app/channels/channel_select_dialog.h"
#include "app/controls/std_controls.h"
#include "tests/support/scripted_prompts.h"
#include "tests/telemetry/gauges/gauge_test_support.h"

#include <QLabel>
#include <QLineEdit>

#include <limits>
#include <memory>

namespace {

using namespace gaugetest;

TEST(ChannelPickText, ShortToTextIsThePlainDecimal)
{
    // -32768 is the edge case: it has no positive counterpart in 16 bits, so negating it before
    // conversion would go wrong.
    const std::pair<std::int16_t, const char*> cases[] = {
        {std::numeric_limits<std::int16_t>::min(), "-32768"}, {0, "0"}, {32767, "32767"}, {-5, "-5"}, {42, "42"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(ShortToText(value), QString::fromLatin1(text)) << value;
}

// Takes its channels from GaugeTest and adds nothing, but gives these tests a group name of their
// own.
class ChannelPick : public GaugeTest {};

TEST_F(ChannelPick, ControlsShowTheChannelName)
{
    QLineEdit edit;
    QLabel label;
    // Zero and negative numbers mean that no channel is set and give an empty text. A positive
    // number missing from the list gives a message instead.
    const std::pair<std::int16_t, const char*> cases[] = {
        {kSpeed, "Vehicle Speed"}, {0, ""}, {-3, ""}, {kUnlisted, "Channel Not Found"}};
    for (const auto& [channel, text] : cases) {
        // Reset in each round, so that an empty result proves the text was cleared and is not left
        // from the round before.
        edit.setText(QStringLiteral("before"));
        label.setText(QStringLiteral("before"));
        SetControlChannelName(&edit, channel);
        SetControlChannelName(&label, channel);
        EXPECT_EQ(edit.text(), QString::fromLatin1(text)) << channel;
        EXPECT_EQ(label.text(), QString::fromLatin1(text)) << channel;
    }
}

// The channels of a gauge's slots: two of the four.
ChannelList SlotList(const ChannelList& master)
{
    ChannelList list;
    list.AssignCategories(master);
    CHANNEL_LIST_ENTRY entry;
    for (std::int16_t id : {kSpeed, kRpm}) {
        // An id that the master list lacks is skipped without an error, so the result can be
        // shorter than two.
        if (master.TryGetChannel(id, entry))
            list.AddChannel(entry);
    }
    return list;
}

TEST_F(ChannelPick, CancelKeepsTheChannelEvenAfterTheSelectionMoved)
{
    ScriptedDialogs dialogs;
    dialogs.Then([](QDialog& dialog) {
        auto& picker = dynamic_cast<TFormChannelSelect&>(dialog);
        picker.ChannelSelect->SelectChannel(kRpm, -1, false);
        // Confirms that the selection did move. Without this, an unchanged channel at the end
        // would prove nothing about Cancel.
        EXPECT_EQ(picker.GetSelectedChannel(), kRpm);
        picker.ButtonCancel->click();
        return picker.result();
    });
    std::int16_t channel = kSpeed;
    // Starts as true so that the check below can tell a written false from an untouched variable.
    bool edited = true;
    EXPECT_FALSE(SelectChannel(nullptr, channel, &edited));
    EXPECT_EQ(channel, kSpeed);
    EXPECT_FALSE(edited);
    EXPECT_EQ(dialogs.Shown, 1);
}

TEST_F(ChannelPick, OkTakesThePickFromTheListGiven)
{
    const ChannelList carried = SlotList(*Filer.GetChannelList());
    ScriptedDialogs dialogs;
    dialogs.Then([](QDialog& dialog) {
        auto& picker = dynamic_cast<TFormChannelSelect&>(dialog);
        // The list given, the incoming channel marked, no Edit and no Help.
        EXPECT_EQ(picker.Filer()->GetChannelList()->GetChannels().size(), 2u);
        // The lap time channel can be picked when no list is passed, as the next test does, so its
        // absence here shows that the list given is the one in use.
        EXPECT_FALSE(picker.Filer()->GetChannelList()->HasChannel(kLapTime));
        EXPECT_EQ(picker.CurrentChannel(), kSpeed);
        EXPECT_FALSE(picker.AllowEdit());
        EXPECT_FALSE(picker.AvailableOnly());
        EXPECT_FALSE(picker.ButtonHelp->isVisibleTo(&picker));
        EXPECT_FALSE(picker.ButtonSettings->isVisibleTo(&picker));
        picker.ChannelSelect->SelectChannel(kRpm, -1, false);
        picker.ButtonOk->click();
        return picker.result();
    });
    std::int16_t channel = kSpeed;
    bool edited = true;
    ChannelList copy = carried;
    // Gets a pointer to a copy, and the picked channel comes back through the same variable that
    // marked the incoming one.
    EXPECT_TRUE(SelectChannelFromList(nullptr, channel, &copy, edited));
    EXPECT_EQ(channel, kRpm);
    EXPECT_FALSE(edited);
}

TEST_F(ChannelPick, ARefusedChannelIsToldWithTheCallersText)
{
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    ScriptedDialogs dialogs;
    dialogs.Then([](QDialog& dialog) {
        auto& picker = dynamic_cast<TFormChannelSelect&>(dialog);
        picker.ChannelSelect->SelectChannel(kRpm, -1, false);
        picker.ButtonOk->click();
        // The refused OK shows the prompt and leaves the picker open, so the same step can go on
        // to choose another channel.
        EXPECT_NE(picker.result(), QDialog::Accepted);
        picker.ChannelSelect->SelectChannel(kLapTime, -1, false);
        picker.ButtonOk->click();
        return picker.result();
    });
    std::int16_t channel = kSpeed;
    // The set holds the channels to refuse. kLapTime is not in it and is taken on the second OK.
    EXPECT_TRUE(SelectChannelFiltered(nullptr, channel, IdentSet{kRpm, kSpeed}, nullptr, nullptr,
                                      "This channel is shown already"));
    EXPECT_EQ(channel, kLapTime);
    // One prompt in all: the refusal of kRpm asked, the accepted pick did not.
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_TRUE(prompts.Last().Text.startsWith(QStringLiteral("This channel is shown already")));
    // The caller passes just the reason; the advice on its own line is added by the function.
    EXPECT_TRUE(prompts.Last().Text.endsWith(QStringLiteral("\nSelect a different channel.")));
}

TEST(SafeControlList, DestroyedControlsDropOutByThemselves)
{
    TSafeWinControlList list;
    auto first = std::make_unique<QWidget>();
    auto second = std::make_unique<QWidget>();
    list.Add(first.get());
    list.Add(second.get());
    // The same control may be in the list more than once, and the order of adding is kept.
    list.Add(first.get());
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Controls(), (std::vector<QWidget*>{first.get(), second.get(), first.get()}));

    first.reset();
    // Destroying the widget removes both of its entries, so the count falls from 3 to 1.
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Controls(), (std::vector<QWidget*>{second.get()}));

    // A component that is no control changes nothing when it goes.
    auto component = new QObject(&list);
    delete component;
    QObject other;
    // Reports an object that is not in the list, which must leave the remaining entry alone.
    list.Notification(&other);
    EXPECT_EQ(list.Count(), 1);

    // Removing null is allowed and has no effect; the next call takes out the last entry.
    list.Remove(nullptr);
    list.Remove(second.get());
    EXPECT_EQ(list.Count(), 0);
    // Once removed, its end no longer reaches the list.
    list.Add(second.get());
    list.Remove(second.get());
    // The widget outlives its entry here, so its destruction must find nothing left to remove.
    second.reset();
    EXPECT_EQ(list.Count(), 0);
}

TEST(SafeControlList, TheListLeavesItsControlsAlone)
{
    auto control = std::make_unique<QWidget>();
    {
        // The list is destroyed first in this test. It must not delete the widget, which the
        // unique_ptr still owns and frees later.
        TSafeWinControlList list;
        list.Add(control.get());
    }
    control->setObjectName(QStringLiteral("still here"));
    // The widget's end must not call back into the list, which no longer exists.
    control.reset();
}

} // namespace

/*
 * Checks the window that asks for a compensation channel: what its picker offers, what happens to
 * the choice, and when OK may close it. The fixture registers a configuration with four channels,
 * and each test opens the form on it. A picker opened by the form doesn't wait for a user but goes
 * to the seam, which runs the next queued turn and hands its result back to the form. Turns must
 * therefore be queued before the button is pressed.
 */
#include "calibration/editors/cal_ref_chan_select.h"

#include "app/channels/channel_select_dialog.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "tests/app/channels/channel_windows_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace chanwin;

// Answers each channel picker in its place.
class PickerSeam : public IDialogSeam {
public:
    using Turn = std::function<int(TFormChannelSelect&)>;
    // Installs itself and keeps the seam it replaces, so the earlier one can be put back when the
    // test's scope ends.
    PickerSeam() : m_previous(SetDialogSeam(this)) {}
    ~PickerSeam() override
    {
        SetDialogSeam(m_previous);
        // A turn left over means the form opened fewer pickers than the test expected, which would
        // otherwise go unnoticed.
        EXPECT_TRUE(Turns.empty()) << Turns.size() << " picker(s) never opened";
    }
    // Each opening uses up one turn, first in, first out. A dialog of another type, or one with no
    // turn left, is recorded as a failure and answered as cancelled, so the test can run on.
    int Exec(QDialog& dialog) override
    {
        auto* picker = qobject_cast<TFormChannelSelect*>(&dialog);
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_NE(picker, nullptr);
        if (!picker || Turns.empty()) {
            ADD_FAILURE() << "unexpected picker";
            return QDialog::Rejected;
        }
        ++Opened;
        // Moved out before the erase, which would otherwise destroy the function about to be
        // called.
        Turn turn = std::move(Turns.front());
        Turns.erase(Turns.begin());
        return turn(*picker);
    }
    std::vector<Turn> Turns;
    int Opened = 0;

private:
    IDialogSeam* m_previous;
};

// Reads the channel id from the low 16 bits of each node's data; a value of 0x10032, for instance,
// gives 0x32, which is 50.
std::vector<std::int16_t> Offered(const TFormChannelSelect& picker)
{
    std::vector<std::int16_t> ids;
    for (QTreeWidgetItem* node : PickerNodes(*picker.ChannelSelect, true))
        ids.push_back(static_cast<std::int16_t>(node->data(0, TChannelSelect::NodeDataRole).toUInt() & 0xFFFF));
    return ids;
}

// Temperatures with one decimal (50, 51), one without (52), a pressure with
// one decimal (53); 51 is the thermocouple inputs' own channel.
ChannelList Temperatures()
{
    ChannelList list = CategoriesOnly();
    list.AddChannel(Entry(50, "Oil Temp", 1, 0, 0, -1));
    list.AddChannel(Entry(51, "Exhaust Temp", 1, 0, 0, -1));
    list.AddChannel(Entry(52, "Air Temp", 1, 0, 0, 0));
    list.AddChannel(Entry(53, "Oil Pressure", 2, 1, 0, -1));
    return list;
}

// The member order matters: config is built from list, so list has to be declared before it.
class RefChanSelectTest : public ::testing::Test {
protected:
    RefChanSelectTest() : list(Temperatures()), config(list)
    {
        world.KvrConfigs.push_back(&config);
        // All four channels are outputs, so one missing from the picker was not left out for lack
        // of being listed here.
        world.OutputChannels = {50, 51, 52, 53};
    }

    FakeChannelWorld world;
    ChannelList list;
    ChannelTestConfig config;
};

// Channel id 0 stands for no choice yet.
TEST_F(RefChanSelectTest, OkWithoutAChannelWarnsAndStaysOpen)
{
    TFormKVRCalRefChanSelect form(nullptr, 0, {51}, &config);
    form.show();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form.findChild<TStdButton*>("ButtonOk")->click();
    EXPECT_EQ(prompts.Last().Text, "Please select a compensation channel to continue.");
    EXPECT_EQ(prompts.Last().Caption, "No Channel Selected");
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONWARNING);
    EXPECT_TRUE(form.isVisible());
    // A rejected dialog also has result 0, so it is the visibility check above that shows the
    // window stayed open.
    EXPECT_EQ(form.result(), 0);
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath("cal_ref_chan_select.png")));
}

// Of the four channels only 50 remains: 51 is handed to the form as one to leave out, 52 has no
// decimal and 53 is a pressure.
TEST_F(RefChanSelectTest, PickerOffersOnlyOtherOneDecimalTemperaturesAndTheChoiceIsKept)
{
    TFormKVRCalRefChanSelect form(nullptr, 0, {51}, &config);
    form.show();
    PickerSeam seam;
    seam.Turns.push_back([](TFormChannelSelect& picker) {
        EXPECT_EQ(Offered(picker), std::vector<std::int16_t>{50});
        picker.SelectChannel(50, 1);
        return int(QDialog::Accepted);
    });
    form.findChild<TStdButton*>("ButtonSelectJunctionTemp")->click();
    EXPECT_EQ(seam.Opened, 1);
    EXPECT_EQ(form.GetChannelId(), 50);
    EXPECT_EQ(form.findChild<TStdChannelField*>("EditChanReference")->text(), "Oil Temp");

    // The same button that only warns without a channel now closes the form as accepted.
    form.findChild<TStdButton*>("ButtonOk")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// Starts with channel 50 already set, so both the preselection and the unchanged id after
// cancelling can be seen.
TEST_F(RefChanSelectTest, CancelledPickerKeepsTheCurrentChannel)
{
    TFormKVRCalRefChanSelect form(nullptr, 50, {51}, &config);
    PickerSeam seam;
    seam.Turns.push_back([](TFormChannelSelect& picker) {
        EXPECT_EQ(picker.GetSelectedChannel(), 50) << "the current channel is preselected";
        return int(QDialog::Rejected);
    });
    form.ButtonSelectJunctionTempClick();
    EXPECT_EQ(form.GetChannelId(), 50);
}

} // namespace

/*
 * Checks the form that edits the CAN base IDs of the slave buses, from the text shown to the value
 * stored. Each form works on the slave manager of the fixture's configuration, so what OK stores
 * can be read back through Bases(). Text typed into an edit is put right when the field is left or
 * when OK is pressed, and it reaches the manager on OK alone.
 */
#include "connections/logger_props.h"

#include "tests/connections/connections_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <vector>

namespace {

using conntest::KvrConfig;

class LoggerPropsTest : public ::testing::Test {
protected:
    LoggerPropsTest() : Config({}), Slaves(Config.Slaves()) {}

    std::vector<std::int16_t> Bases() const { return Slaves.GetBusBaseIds(); }

    // Has to stay above Slaves: members are built in this order, and Slaves binds to an object
    // obtained from Config.
    KvrConfig Config;
    ISlaveDevicesMgr& Slaves;
};

TEST_F(LoggerPropsTest, ShowsEachBaseAlignedWithItsBlock)
{
    // 0x105 lies inside a block of 0x20 addresses, so the form shows the start of that block:
    // 0x105 with its low five bits cleared is 0x100, and the block ends at 0x11F.
    Slaves.SetBusBaseId(0, 0x105);
    Slaves.SetBusBaseId(5, 0x7E0);
    TFormKVRProps form(nullptr, &Slaves);
    EXPECT_EQ(form.windowTitle(), "KVR Properties");
    EXPECT_EQ(form.BaseEdit(0)->text(), "100");
    EXPECT_EQ(form.AddressLabel(0)->text(), "0x100 to 0x11F");
    EXPECT_EQ(form.BaseEdit(1)->text(), "600");
    EXPECT_EQ(form.AddressLabel(5)->text(), "0x7E0 to 0x7FF");
    EXPECT_EQ(form.findChild<QLabel*>("CanBus2Label")->text(), "CAN Bus &2 (Expansion) base ID :");

    form.show();
    form.setWindowTitle("Base CAN Properties");
    ASSERT_TRUE(form.grab().save(kvrtest::ArtefactPath("logger_props.png")));
}

TEST_F(LoggerPropsTest, LeavingAFieldLimitsAndAlignsIt)
{
    struct Case {
        const char* Typed;
        const char* Text;
        const char* Addresses;
    };
    // Too small and empty entries become 020, too large ones 7E0, and 12f is cut to 120. 12G is no
    // hexadecimal number, so its text stays and the address range goes blank.
    const Case cases[] = {
        {"5", "020", "0x020 to 0x03F"},
        {"FFF", "7E0", "0x7E0 to 0x7FF"},
        {"7FF", "7E0", "0x7E0 to 0x7FF"},
        {"", "020", "0x020 to 0x03F"},
        {"12f", "120", "0x120 to 0x13F"},
        {"12G", "12G", ""},
    };
    TFormKVRProps form(nullptr, &Slaves);
    for (const Case& c : cases) {
        form.BaseEdit(2)->setText(c.Typed);
        // setText() does not leave the field, so the exit handler is called by hand.
        form.EditBaseCANIDExit(2);
        EXPECT_EQ(form.BaseEdit(2)->text(), c.Text) << c.Typed;
        EXPECT_EQ(form.AddressLabel(2)->text(), c.Addresses) << c.Typed;
    }
}

TEST_F(LoggerPropsTest, OkRefusesTextThatIsNotABase)
{
    struct Case {
        const char* Typed;
        const char* Message;
    };
    const Case cases[] = {
        {"12G", "'12G' is not a valid entry for base address.\nPlease enter a hexadecimal value between 020 and 7E0"},
        {"", "'' is not a valid entry for base address.\nPlease enter a hexadecimal value between 020 and 7E0"},
    };
    for (const Case& c : cases) {
        const std::vector<std::int16_t> before = Bases();
        TFormKVRProps form(nullptr, &Slaves);
        form.setWindowTitle("Base CAN Properties");
        form.BaseEdit(3)->setText(c.Typed);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        form.ButtonOKClick();
        ASSERT_EQ(prompts.Asked().size(), 1u);
        EXPECT_EQ(prompts.Last().Text, c.Message);
        EXPECT_EQ(prompts.Last().Caption, "Base CAN Properties");
        EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
        EXPECT_NE(form.result(), QDialog::Accepted);
        EXPECT_EQ(Bases(), before);
    }
}

TEST_F(LoggerPropsTest, OkStoresAlignedBasesAndCancelNothing)
{
    {
        TFormKVRProps form(nullptr, &Slaves);
        form.BaseEdit(0)->setText("2A");
        form.findChild<QPushButton*>("ButtonCancel")->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_EQ(Slaves.GetBusBaseId(0), 0x600);
    }
    TFormKVRProps form(nullptr, &Slaves);
    form.BaseEdit(0)->setText("2A");
    form.BaseEdit(4)->setText("7df");
    // The test calls no exit handler for these edits, so OK itself has to align them: 0x2A becomes
    // 0x20 and 0x7DF becomes 0x7C0. The untouched buses keep 0x600.
    form.findChild<QPushButton*>("ButtonOK")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Bases(), (std::vector<std::int16_t> {0x20, 0x600, 0x600, 0x600, 0x7C0, 0x600}));
}

} // namespace

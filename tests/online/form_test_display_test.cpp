/*
 * Drives the display test window by clicking its real widgets and checks the blocks that reach a
 * simulated logger. Open creates the window, routes its device access to the fixture's logger and
 * shows it; the tests then click boxes and buttons and read the recorded writes back in order. In
 * a block the enable word sits at byte 68 and eight level words follow at 70 to 84. Starting,
 * stopping and a box click while running each send a whole block, while a box click when stopped
 * sends nothing.
 */
#include "online/windows/form_test_display.h"

#include "comms/command_words.h"
#include "foundation/prompt.h"
#include "tests/online/sim_device_access.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class TestDisplayWindow : public ::testing::Test {
protected:
    std::unique_ptr<TFormTestDisplay> Open()
    {
        auto window = std::make_unique<TFormTestDisplay>(nullptr);
        // The access is redirected before the window is shown and handed to a test. The logger is
        // a fixture member, so it outlives the window, which is a local of each test.
        onlinetest::UseSimLogger(window->DeviceAccess(), logger);
        window->show();
        return window;
    }
    QCheckBox* Box(TFormTestDisplay& window, const char* name) { return window.findChild<QCheckBox*>(name); }
    const simlogger::AreaWrites& Writes() const { return logger.TestBlockWrites(); }
    // Every word of the write but the display ones is 0.
    static bool OnlyDisplayWords(const simlogger::AreaWrite& write)
    {
        if (write.offset != 0 || write.bytes.size() != TestControl::BlockBytes)
            return false;
        // Steps over 16-bit words by byte offset. Offsets 68 to 84 are skipped: they are the nine
        // display words, which the caller checks itself.
        for (std::uint32_t at = 0; at < TestControl::BlockBytes; at += 2) {
            if ((at < 68 || at > 84) && write.WordAt(at) != 0)
                return false;
        }
        return true;
    }
    static bool AllZero(const simlogger::AreaWrite& write)
    {
        return write.offset == 0 && write.bytes.size() == TestControl::BlockBytes
               && std::all_of(write.bytes.begin(), write.bytes.end(), [](std::uint8_t b) { return b == 0; });
    }

    simlogger::SimLogger logger;
};

TEST_F(TestDisplayWindow, StartWithNoBoxCheckedWritesOnlyTheEnableWord)
{
    auto window = Open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Test Display"));
    EXPECT_EQ(window->ButtonToggle->text(), QStringLiteral("&Start"));
    window->ButtonToggle->click();
    // The size is asserted, not just expected, because the lines below index the first write and
    // must not run on an empty list.
    ASSERT_EQ(Writes().size(), 1u);
    EXPECT_TRUE(OnlyDisplayWords(Writes()[0]));
    EXPECT_EQ(Writes()[0].WordAt(TestControl::DisplayEnableOffset), TestControl::DisplayTestEnable);
    for (std::uint32_t at = 70; at <= 84; at += 2)
        EXPECT_EQ(Writes()[0].WordAt(at), 0) << at;
    EXPECT_TRUE(window->IsRunning());
    EXPECT_EQ(window->ButtonToggle->text(), QStringLiteral("St&op"));
}

TEST_F(TestDisplayWindow, CheckedElementsGetTheirLevels)
{
    auto window = Open();
    // While stopped a click only changes the box.
    for (const char* name : {"CheckBoxBarGraph", "CheckBoxBarGraphTicks", "CheckBoxAlpha", "CheckBoxLeftNum",
                             "CheckBoxRightNum", "CheckBoxTopNum", "CheckBoxGear", "CheckBoxMode"})
        Box(*window, name)->click();
    EXPECT_TRUE(Writes().empty());
    window->ButtonToggle->click();
    ASSERT_EQ(Writes().size(), 1u);
    const simlogger::AreaWrite& all = Writes()[0];
    EXPECT_TRUE(OnlyDisplayWords(all));
    EXPECT_EQ(all.WordAt(68), TestControl::DisplayTestEnable);
    EXPECT_EQ(all.WordAt(70), 100);
    for (std::uint32_t at = 72; at <= 84; at += 2)
        EXPECT_EQ(all.WordAt(at), 800) << at;
    // High byte first on the wire.
    EXPECT_EQ(all.bytes[70], 0);
    // A level of 100 is 0x0064, so byte 70 is 0 and byte 71 is 100.
    EXPECT_EQ(all.bytes[71], 100);
    window->grab().save(kvrtest::ArtefactPath("form_test_display.png"));

    // One element alone, while running.
    for (const char* name : {"CheckBoxBarGraph", "CheckBoxBarGraphTicks", "CheckBoxAlpha", "CheckBoxLeftNum",
                             "CheckBoxRightNum", "CheckBoxGear", "CheckBoxMode"})
        Box(*window, name)->click();
    // One write from Start and one for each of the seven clicks make eight. Only CheckBoxTopNum
    // stays checked, and its level is the word at 80.
    EXPECT_EQ(Writes().size(), 8u);
    const simlogger::AreaWrite& top = Writes().back();
    EXPECT_EQ(top.WordAt(68), TestControl::DisplayTestEnable);
    for (std::uint32_t at = 70; at <= 84; at += 2)
        EXPECT_EQ(top.WordAt(at), at == 80 ? 800 : 0) << at;
}

TEST_F(TestDisplayWindow, UncheckingAllWhileRunningKeepsTheTestWithAllLevelsZero)
{
    auto window = Open();
    Box(*window, "CheckBoxGear")->click();
    window->ButtonToggle->click();
    Box(*window, "CheckBoxGear")->click();
    // Unchecking the last box sends a second block instead of stopping: the word at 82 goes from
    // 800 to 0 while the enable word stays set.
    ASSERT_EQ(Writes().size(), 2u);
    EXPECT_EQ(Writes()[0].WordAt(82), 800);
    EXPECT_TRUE(OnlyDisplayWords(Writes()[1]));
    EXPECT_EQ(Writes()[1].WordAt(68), TestControl::DisplayTestEnable);
    EXPECT_EQ(Writes()[1].WordAt(82), 0);
    EXPECT_TRUE(window->IsRunning());
}

TEST_F(TestDisplayWindow, CloseWithoutStartWritesNothing)
{
    auto window = Open();
    Box(*window, "CheckBoxMode")->click();
    window->ButtonClose->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_TRUE(Writes().empty());
}

TEST_F(TestDisplayWindow, StartStopThenCloseWritesTheZeroBlockAgain)
{
    auto window = Open();
    Box(*window, "CheckBoxLeftNum")->click();
    window->ButtonToggle->click();
    window->ButtonToggle->click();
    EXPECT_FALSE(window->IsRunning());
    EXPECT_EQ(window->ButtonToggle->text(), QStringLiteral("&Start"));
    ASSERT_EQ(Writes().size(), 2u);
    EXPECT_TRUE(AllZero(Writes()[1]));
    window->ButtonClose->click();
    // Close sends the zero block even though Stop has already sent one: what counts is that the
    // window has written at all, not that the test is still running.
    ASSERT_EQ(Writes().size(), 3u);
    EXPECT_TRUE(AllZero(Writes()[2]));
}

TEST_F(TestDisplayWindow, AFailedStartLeavesStartAndCloseWritesNothing)
{
    auto window = Open();
    logger.SetSilent(true);
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDCANCEL);
        window->ButtonToggle->click();
        ASSERT_EQ(prompts.Asked().size(), 1u);
        EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Test Display"));
    }
    // The logger answers again before Close, so an attempted write would be recorded and the empty
    // list below means that none was tried.
    logger.SetSilent(false);
    EXPECT_FALSE(window->IsRunning());
    EXPECT_FALSE(window->IsWritten());
    EXPECT_EQ(window->ButtonToggle->text(), QStringLiteral("&Start"));
    window->ButtonClose->click();
    EXPECT_TRUE(Writes().empty());
}

TEST_F(TestDisplayWindow, ALoggerHaltedForItsConfigurationOrDisabledStillTakesTheBlock)
{
    for (const int reason : {3, 4, 52, 7}) {
        // Each reason gets a fresh logger, so its write count starts at 0. It is declared before
        // the window and is therefore destroyed after it. Open would bind the fixture's logger, so
        // the window is built by hand here.
        simlogger::SimLogger halted;
        halted.ScriptHalt(reason);
        auto window = std::make_unique<TFormTestDisplay>(nullptr);
        onlinetest::UseSimLogger(window->DeviceAccess(), halted);
        window->ButtonToggle->click();
        EXPECT_EQ(halted.TestBlockWrites().size(), 1u) << reason;
        EXPECT_TRUE(window->IsRunning()) << reason;
    }
    // Another halt is a failure the user is asked about.
    logger.ScriptHalt(1);
    auto window = Open();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDCANCEL);
    window->ButtonToggle->click();
    EXPECT_EQ(prompts.Asked().size(), 1u);
    EXPECT_TRUE(Writes().empty());
    EXPECT_FALSE(window->IsRunning());
}

TEST_F(TestDisplayWindow, TheConnectionIsLetGoAfterEachWrite)
{
    auto window = Open();
    window->ButtonToggle->click();
    EXPECT_FALSE(window->DeviceAccess().HasComms());
}

} // namespace

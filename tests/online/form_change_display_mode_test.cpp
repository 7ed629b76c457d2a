/*
 * Runs the display mode window against a simulated logger and judges it by what reaches that
 * logger: the recorded mode requests, the restarts and the mode in force at a restart. The fixture
 * puts a mode into the Records area and opens a window whose comms and pauses are routed to the
 * simulator. The window reads the mode by itself, so the tests wait for a visible result of that
 * read before they click or compare.
 */
#include "online/windows/form_change_display_mode.h"

#include "comms/dash_comms.h"
#include "comms/gateway_comms_protocol.h"
#include "comms/gateway_to_local_comms_protocol.h"
#include "comms/memory_areas.h"
#include "foundation/prompt.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/simlogger/sim_pipe_driver.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QAbstractButton>
#include <QButtonGroup>

#include <gtest/gtest.h>

namespace {

class ChangeDisplayModeWindow : public ::testing::Test {
protected:
    // The mode is a 16-bit word at bytes 2 and 3, high byte first: mode 1 is stored as 00 01, mode
    // 258 as 01 02. Call this before Open, because the window reads the word when it comes up.
    void SetMode(std::uint16_t mode)
    {
        logger.Area(MemoryArea::Records)[2] = static_cast<std::uint8_t>(mode >> 8);
        logger.Area(MemoryArea::Records)[3] = static_cast<std::uint8_t>(mode);
    }
    int WritesOfTheMode() const
    {
        int writes = 0;
        for (const simlogger::RequestRecord& request : logger.Requests()) {
            if (request.area == MemoryArea::Records && request.offset == 2 && request.command == gc_WRITE)
                ++writes;
        }
        return writes;
    }
    int ReadsOfTheMode() const
    {
        int reads = 0;
        for (const simlogger::RequestRecord& request : logger.Requests()) {
            if (request.area == MemoryArea::Records && request.offset == 2 && request.command == gc_READ)
                ++reads;
        }
        return reads;
    }

    std::unique_ptr<TFormChangeDisplayMode> Open()
    {
        auto window = std::make_unique<TFormChangeDisplayMode>(nullptr);
        window->DeviceAccess().SetCommsMaker([this](const std::set<eHALT_REASON>& tolerated) {
            auto transport = std::make_unique<CGatewayToLocalCommsProtocol>(new simlogger::SimPipeDriver(logger), 3);
            transport->SetPause([this](int ms) { logger.AdvanceTime(ms); });
            return std::make_unique<CDashComms>(std::move(transport), kDashCommsRememberIdentity, nullptr, tolerated);
        });
        window->DeviceAccess().SetPause([this](int ms) { logger.AdvanceTime(ms); });
        window->show();
        return window;
    }
    // True from the first read request on, which shows that the read was tried, not that it has
    // finished.
    bool ReadDone() const { return ReadsOfTheMode() > 0; }

    // The window's comms and pause callbacks reach this through the fixture. The windows are
    // locals of the test bodies, so they are gone before it is destroyed.
    simlogger::SimLogger logger;
};

TEST_F(ChangeDisplayModeWindow, OpeningSelectsTheLoggersModeAndWritesNothing)
{
    SetMode(1);
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return window->ItemIndex() == 1; }));
    EXPECT_EQ(window->RadioButtons->button(1)->text(), QStringLiteral("&PRACTICE"));
    EXPECT_EQ(WritesOfTheMode(), 0);
    EXPECT_EQ(logger.Restarts(), 0);
    window->grab().save(kvrtest::ArtefactPath("form_change_display_mode.png"));
}

TEST_F(ChangeDisplayModeWindow, ClickingAModeWritesItAndResetsTheLogger)
{
    SetMode(1);
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return window->ItemIndex() == 1; }));
    // The selected mode again.
    window->RadioButtons->button(1)->click();
    // Checked straight after the click without waiting, so the write and the reset must both be
    // done when the click returns.
    EXPECT_EQ(WritesOfTheMode(), 1);
    EXPECT_EQ(logger.Restarts(), 1);
    EXPECT_EQ(logger.DisplayModeAtRestart(), 1);
    // The next click comes once the logger has restarted.
    logger.AdvanceTime(logger.Options().restartSilenceMs + 1);
    window->RadioButtons->button(2)->click();
    EXPECT_EQ(WritesOfTheMode(), 2);
    EXPECT_EQ(logger.Restarts(), 2);
    // The mode was 1 before this click, so a 2 at the restart proves that the write came before
    // the reset. The first click, from 1 to 1, cannot show that order.
    EXPECT_EQ(logger.DisplayModeAtRestart(), 2);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ChangeDisplayModeWindow, AModeOutsideTheListSelectsNothingAndWritesNothing)
{
    SetMode(7);
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return ReadDone(); }));
    // An index of -1 could also mean that the read is still under way, so the comms must be
    // released before it is checked.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return window->DeviceAccess().HasComms() == false; }));
    EXPECT_EQ(window->ItemIndex(), -1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(WritesOfTheMode(), 0);
}

TEST_F(ChangeDisplayModeWindow, NoLoggerAndTheRetryCancelledClosesTheWindow)
{
    logger.SetSilent(true);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDCANCEL);
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return !window->isVisible(); }));
    EXPECT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(window->result(), QDialog::Rejected);
}

TEST_F(ChangeDisplayModeWindow, AClickDuringATransferIsIgnored)
{
    SetMode(0);
    logger.SetSilent(true);
    kvrtest::ScriptedPrompts prompts;
    TFormChangeDisplayMode* shown = nullptr;
    prompts.Then([&](const PromptRequest&) {
        // The read is still running behind its retry question.
        shown->RadioButtons->button(2)->click();
        logger.SetSilent(false);
        return IDRETRY;
    });
    auto window = Open();
    // The prompt handler uses this pointer, so the read has to start from the event loop inside
    // WaitFor and not within Open.
    shown = window.get();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return window->ItemIndex() == 0; }));
    EXPECT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(WritesOfTheMode(), 0);
    EXPECT_EQ(logger.Restarts(), 0);
}

} // namespace

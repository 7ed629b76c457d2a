/*
 * Checks the steps around a transfer: reading the identification with retries, getting a logger
 * out of its loader, and halting and resetting it. The retry test replaces the device with
 * scripted answers and the pause with a recorder, so it needs neither a logger nor real waiting.
 * The other tests go through CxQVDeviceConfigSendRecv to a simulated logger, whose counters and
 * state show what was really done to it.
 */
#include "workflow/config_send_recv.h"

#include "comms/commsexception.h"
#include "tests/workflow/transfer_test_support.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

using namespace transfertest;

// Identification reads the test scripts: each step gives a text or throws.
class ScriptedIdentity : public CDeviceComms {
public:
    ScriptedIdentity() : CDeviceComms("KVR", {}) {}
    std::string GetCopyrightText() override
    {
        ++Reads;
        // The step is taken off the queue before it runs, so one that throws is used up too and
        // the next read gets the next step. A test must script as many steps as it expects reads.
        auto step = std::move(Steps.front());
        Steps.pop_front();
        return step();
    }
    void CheckHalted() override {}

    std::deque<std::function<std::string()>> Steps;
    int Reads = 0;
};

std::function<std::string()> Text(const char* text)
{
    // Captures the pointer and not the characters, so the text must outlive the step, as the
    // literals used here do.
    return [text] { return std::string(text); };
}

std::function<std::string()> Fails(int code)
{
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not fit a function giving a string.
    return [code]() -> std::string { throw CCommsException(0, code, "Timed out"); };
}

// Swaps in a pause that records the wait instead of sleeping, and puts the earlier one back at the
// end, before the captured this goes stale. Waited is declared before previous, so it exists by
// the time the hook is installed.
struct Pauses {
    Pauses() : previous(SetConfigTransferPause([this](int ms) { Waited.push_back(ms); })) {}
    ~Pauses() { SetConfigTransferPause(previous); }
    std::vector<int> Waited;
    std::function<void(int)> previous;
};

} // namespace

TEST(RetryGetCopyRight, TimeOutsAreReadAgainUpToThreeTimes)
{
    struct Case {
        const char* name;
        std::vector<std::function<std::string()>> steps;
        int answer; // 1 true, 0 false, -1 raised
        int reads;
    };
    // Codes 5 and 12 count as time-outs and are tried again, while 3 is raised at once. The third
    // time-out in a row is raised too, so there is no fourth read.
    const std::vector<Case> cases = {
        {"running firmware", {Text("KVR V1.23 build 4")}, 1, 1},
        {"still the loader", {Text("KVR LOADER V1.02")}, 0, 1},
        {"two time-outs, then the firmware", {Fails(5), Fails(12), Text("KVR V1.23 build 4")}, 1, 3},
        {"three time-outs", {Fails(5), Fails(5), Fails(12)}, -1, 3},
        {"another failure at once", {Fails(3)}, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pauses pauses;
        ScriptedIdentity comms;
        comms.Steps.assign(c.steps.begin(), c.steps.end());
        int answer = -1;
        try {
            answer = RetryGetCopyRight(comms) ? 1 : 0;
        } catch (const CCommsException&) {
        }
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(comms.Reads, c.reads);
        // One pause of 600 goes with each read, even when the first succeeds: three reads give
        // 600, 600, 600.
        EXPECT_EQ(pauses.Waited, std::vector<int>(static_cast<std::size_t>(c.reads), 600));
    }
}

// Behind the USB-to-CAN interface, which keeps answering while the logger
// restarts.
TEST(IsInLoader, ALoggerInItsLoaderIsAskedToLeaveIt)
{
    QuietChannelFiles quiet;
    for (const bool inLoader : {false, true}) {
        SCOPED_TRACE(inLoader);
        ConnectedLogger connected;
        connected.logger.SetInLoader(inLoader);
        KvrDocument document;
        CxQVDeviceConfigSendRecv transfer(&document);
        std::unique_ptr<CDashComms> comms = transfer.ConnectForRead();
        // Waiting moves the simulated clock forward, so the restart can finish without real time
        // passing.
        comms->SetPause([&connected](int ms) { connected.logger.AdvanceTime(ms); });
        EXPECT_FALSE(transfer.IsInLoader(*comms));
        // Exactly one restart if the logger was in its loader and none if it was not. The answer
        // is false both times, since it describes the state after the attempt.
        EXPECT_EQ(connected.logger.Restarts(), inLoader ? 1 : 0);
        EXPECT_FALSE(connected.logger.InLoader());
    }
}

TEST(HaltAndReset, HaltStopsTheLoggerAndResetLetsItRunAgain)
{
    QuietChannelFiles quiet;
    ConnectedLogger connected;
    KvrDocument document;
    CxQVDeviceConfigSendRecv transfer(&document);
    EXPECT_TRUE(transfer.HaltDevice());
    EXPECT_EQ(connected.logger.HaltReason(), PC_REQUEST);
    EXPECT_TRUE(transfer.ResetDevice());
    EXPECT_EQ(connected.logger.HaltReason(), 0);
    // At least one restart is enough here; the test does not fix how many a reset takes.
    EXPECT_GE(connected.logger.Restarts(), 1);
}

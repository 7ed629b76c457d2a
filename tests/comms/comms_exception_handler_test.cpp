/*
 * Tests how a failed device operation becomes a decision to try again or to stop. Scripted prompts
 * stand in for message boxes: answers are queued with Then, and the questions asked are checked
 * afterwards. The handler returns true when the caller may try again, and it counts failures over
 * several calls, so tests make a new handler where the limit should start afresh. Later fixtures
 * add a simulated logger, for halt locations and changed devices, and a transport that fails on
 * demand, for the no-power windows. Those windows are mostly modal, so Qt timers act on them from
 * inside their own event loop.
 */
#include "comms/comms_exception_handler.h"
#include "comms/dash_comms.h"
#include "comms/dash_comms_exception_handler.h"
#include "comms/form_comms_no_power.h"
#include "comms/form_dash_comms_no_power.h"
#include "comms/interrupted_send.h"
#include "comms/gateway_to_local_comms_protocol.h"
#include "comms/memory_areas.h"
#include "comms/usb_gateway_driver.h"

#include "tests/comms/comms_test_support.h"
#include "tests/comms/fake_can_interface.h"
#include "tests/comms/kvr_device_comms.h"
#include "tests/simlogger/fake_d2xx.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/simlogger/sim_pipe_driver.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using kvrtest::ScriptedPrompts;

const QString kRetryPrompt = QStringLiteral("\n\nSelect Retry to try again or Cancel to abort the operation.");
// A final message puts this text before the reason, while a question puts the retry text after it.
const QString kCannotComplete = QStringLiteral("The operation cannot be completed.\n\n");
const QString kCable = QStringLiteral("The CAN interface cable is not connected to the computer.");

CANException Can(std::uint32_t code)
{
    return CANException(code, "");
}

// The handlers are not given the reporter; it has to exist for as long as they are used.
struct HandlerTest : ::testing::Test {
    kvrtest::QuietReporter reporter;
};

// With a limit of 3 the first two failures are questions. The third is final: it has just an OK
// button, returns false whatever is answered, and still counts, so the count ends at 3.
TEST_F(HandlerTest, CableFailuresAreAskedUntilTheLimit)
{
    ScriptedPrompts prompts;
    prompts.Then(IDRETRY).Then(IDRETRY).Then(IDOK);
    CCommsExceptionHandler handler(nullptr, "Send Configuration", 3);
    EXPECT_TRUE(handler.Handle(Can(0xE0000001)));
    EXPECT_TRUE(handler.Handle(Can(0xE0000001)));
    EXPECT_FALSE(handler.Handle(Can(0xE0000001)));
    ASSERT_EQ(prompts.Asked().size(), 3u);
    EXPECT_EQ(prompts.Asked()[0].Text, kCable + kRetryPrompt);
    EXPECT_EQ(prompts.Asked()[0].Caption, QStringLiteral("Send Configuration"));
    EXPECT_EQ(prompts.Asked()[0].Flags, MB_RETRYCANCEL | MB_ICONERROR);
    EXPECT_EQ(prompts.Asked()[2].Text, kCannotComplete + kCable);
    EXPECT_EQ(prompts.Asked()[2].Flags, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(handler.GetRetryCount(), 3);
}

// Each part has its own block, so one script of answers is gone before the next is set up.
TEST_F(HandlerTest, LimitZeroCancelAndOtherOwner)
{
    {
        ScriptedPrompts prompts;
        prompts.Then(IDOK);
        // With a limit of 0 even the first failure is final, so the user is never asked to retry.
        CCommsExceptionHandler handler(nullptr, "", 0);
        EXPECT_EQ(handler.GetCaption(), QStringLiteral("Device"));
        EXPECT_FALSE(handler.Handle(Can(0xE0000001)));
        EXPECT_EQ(prompts.Last().Text, kCannotComplete + kCable);
    }
    {
        ScriptedPrompts prompts;
        // Cancel ends the operation although two more attempts would be allowed.
        prompts.Then(IDCANCEL);
        CCommsExceptionHandler handler(nullptr, "Op", 3);
        EXPECT_FALSE(handler.Handle(Can(0xE0000001)));
    }
    // One pair has equal owner words and the other has different ones. Both lead to the same text,
    // which shows none of the values, and the failure can be retried.
    for (const auto& [value1, value2] : {std::pair{7u, 7u}, std::pair{1234u, 99u}}) {
        ScriptedPrompts prompts;
        prompts.Then(IDRETRY);
        CCommsExceptionHandler handler(nullptr, "Op", 3);
        CANException owned = Can(0xE000000E);
        owned.SetValues(value1, value2);
        EXPECT_TRUE(handler.Handle(owned));
        EXPECT_EQ(prompts.Last().Text, QStringLiteral("Another program has control of the CAN interface.\n"
                                                      "Close the other program and try again.")
                                           + kRetryPrompt);
    }
}

TEST_F(HandlerTest, QuietModeCollectsAndCancels)
{
    // In quiet mode nothing is asked and the handler answers false at once, even with five
    // attempts allowed. The texts are collected instead: the description of the code for a CAN
    // failure, the exception's own text for the other.
    reporter.Quiet = true;
    // Holds no answers; it is here to prove that no question was asked.
    ScriptedPrompts none;
    CPWCommsExceptionHandler handler("Get Logged Data", 5);
    EXPECT_FALSE(handler.Handle(Can(0xE0000009)));
    EXPECT_FALSE(handler.Handle(CCommsException(0, 4, "Link lost")));
    EXPECT_EQ(reporter.Collected, (QStringList{DescribeCanError(0xE0000009).c_str(), "Link lost"}));
    EXPECT_TRUE(none.Asked().empty());
}

TEST_F(HandlerTest, EveryFailureKindCountsAgainstTheOneLimit)
{
    // Each entry builds its own exception, so the handler receives it with its real type and not
    // as a common base.
    const std::vector<std::function<void(CCommsExceptionHandler&, std::vector<bool>&)>> failures = {
        [](auto& h, auto& r) { r.push_back(h.Handle(Can(0xE0000009))); },   // time-out
        [](auto& h, auto& r) { r.push_back(h.Handle(Can(0xE000000B))); },   // bus errors
        [](auto& h, auto& r) { r.push_back(h.Handle(Can(0xE0000101))); },   // memory base
        [](auto& h, auto& r) { r.push_back(h.Handle(Can(0xE0000003))); },   // any other CAN code
        [](auto& h, auto& r) { r.push_back(h.Handle(CGatewayCommsException(6, 5, "Busy"))); },
        [](auto& h, auto& r) { r.push_back(h.Handle(CCommsException(7, 3, "Socket"))); },
    };
    for (std::size_t i = 0; i < failures.size(); ++i) {
        // Limit 1: the first failure is final, with no question.
        {
            // This block ends before the second script is made, so the two sets of answers do not
            // mix.
            ScriptedPrompts prompts;
            prompts.Then(IDOK);
            CPWCommsExceptionHandler handler("Op", 1);
            std::vector<bool> results;
            failures[i](handler, results);
            EXPECT_EQ(results, std::vector<bool>{false}) << i;
            EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONWARNING) << i;
        }
        // Limit 2: asked once, then final.
        ScriptedPrompts prompts;
        prompts.Then(IDRETRY).Then(IDOK);
        // The same handler gets the same failure twice: the first uses the one question allowed,
        // the second reaches the limit.
        CPWCommsExceptionHandler handler("Op", 2);
        std::vector<bool> results;
        failures[i](handler, results);
        failures[i](handler, results);
        EXPECT_EQ(results, (std::vector<bool>{true, false})) << i;
        EXPECT_EQ(prompts.Asked()[0].Flags, MB_RETRYCANCEL | MB_ICONERROR) << i;
    }
}

TEST_F(HandlerTest, OldFirmwareEndsTheOperationWhateverTheRetriesLeft)
{
    ScriptedPrompts prompts;
    prompts.Then(IDOK).Then(IDOK);
    CPWCommsExceptionHandler handler("Op", 10);
    // The two gateway failures differ just in the second argument. With 2 the exception's own text
    // is shown; with 3 it is replaced by the firmware update text.
    EXPECT_FALSE(handler.Handle(CGatewayCommsException(2, 2, "The Gateway Device needs to be updated")));
    EXPECT_EQ(prompts.Asked()[0].Text, kCannotComplete + QStringLiteral("The Gateway Device needs to be updated"));
    EXPECT_FALSE(handler.Handle(CGatewayCommsException(2, 3, "The Gateway Device needs to be updated")));
    EXPECT_EQ(prompts.Asked()[1].Text, kCannotComplete + InterfaceFirmwareUpdateText());
    // An exception from outside the comms family also gives false. The script has no third answer,
    // so no message is expected for it.
    EXPECT_FALSE(handler.Handle(std::runtime_error("not a comms failure")));
    // The base handler lets the caller go on after showing them.
    ScriptedPrompts more;
    more.Then(IDOK);
    CCommsExceptionHandler base(nullptr, "Op", 10);
    // The same kind of failure gives true here and false above: stopping on old firmware is a rule
    // of the derived handler, not of the base.
    EXPECT_TRUE(base.Handle(CGatewayCommsException(2, 2, "Old")));
}

TEST_F(HandlerTest, HaltsAreExplainedAndNeverRetried)
{
    const QString advice = QStringLiteral("You should send a new configuration to the device to return to normal "
                                          "operation.\n\nHalt Error Code: ");
    struct Case {
        int reason;
        QString text;
    };
    // The reason number picks the wording: 3 is a version mismatch, 49 and 52 an invalid
    // configuration. Number 58 has no name, so the text falls back to the internal error and
    // prints UNKNOWN with the number.
    const Case cases[] = {
        {3, QStringLiteral("The Device contains a configuration file that is not compatible with the version of "
                           "firmware it contains.\n\n")
                + advice + "WRONG_CFG_VER"},
        {49, QStringLiteral("The Device contains an invalid configuration file.\n\n") + advice + "GEXCFG_CAN_BUS"},
        // Without a device there is no location to read.
        {52, QStringLiteral("The Device contains an invalid configuration file.\n\n") + advice + "BAD_CFG"},
        {58, QStringLiteral("The Device has stopped operating due to an internal error.\n"
                            "You should contact your Quarn dealer for advice.\n"
                            "Please quote the error code given below.\n\nHalt Error Code: UNKNOWN (58)")},
    };
    for (const Case& c : cases) {
        ScriptedPrompts prompts;
        prompts.Then(IDOK);
        CPWCommsExceptionHandler handler("Op", 3);
        // No device is passed, so the text says "The Device" even though the exception carries a
        // name.
        EXPECT_FALSE(handler.Handle(CANHaltException(c.reason, "KVR", "")));
        EXPECT_EQ(prompts.Last().Text, c.text) << c.reason;
        EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONERROR);
        // A halt does not use up an attempt, so the count stays at 0.
        EXPECT_EQ(handler.GetRetryCount(), 0);
    }
}

// A logger halted on its configuration's CRC after a send that did not
// finish (the program killed during it): the message says so.
TEST_F(HandlerTest, AHaltAfterAnUnfinishedSendNamesTheSend)
{
    const QString tail = QStringLiteral("You should send a new configuration to the device to return to normal "
                                        "operation.\n\nHalt Error Code: CFG_CRC_ERROR");
    // The mark is kept outside the handler and outlives it. Running the finished case last leaves
    // the mark cleared for the tests that follow.
    for (const bool unfinished : {true, false}) {
        if (unfinished)
            MarkConfigurationSendStarted();
        else
            MarkConfigurationSendFinished();
        EXPECT_EQ(ConfigurationSendWasInterrupted(), unfinished);
        ScriptedPrompts prompts;
        prompts.Then(IDOK);
        CPWCommsExceptionHandler handler("Get Configuration", 3);
        EXPECT_FALSE(handler.Handle(CANHaltException(CFG_CRC_ERROR, "KVR", "")));
        // The halt reason is the same in both rounds; the mark alone decides which explanation
        // comes before the advice.
        EXPECT_EQ(prompts.Last().Text,
                  (unfinished ? QStringLiteral("The Device contains an incomplete configuration: a send of a "
                                               "configuration to it was interrupted before it finished.\n\n")
                              : QStringLiteral("The Device contains an invalid configuration file.\n\n"))
                      + tail)
            << unfinished;
    }
}

// The logger over the pipe with a BAD_CFG halt and the location words given.
struct HaltLocationTest : HandlerTest {
    // Returns a connection to the halted logger without reading from it, so the halt is first seen
    // by the test's own read.
    std::unique_ptr<CDashComms> Halted(std::uint16_t high, std::uint16_t upper, std::uint16_t lower)
    {
        auto transport = std::make_unique<CGatewayToLocalCommsProtocol>(new simlogger::SimPipeDriver(logger), 3);
        transport->SetPause([this](int ms) { logger.AdvanceTime(ms); });
        auto comms = std::make_unique<CDashComms>(std::move(transport), 0, nullptr, std::set<eHALT_REASON>{});
        logger.ScriptHalt(BAD_CFG);
        auto& control = logger.Area(MemoryArea::Control);
        // Writes the three words into the control area at offsets 6, 8 and 10, high byte first:
        // 0x3456 puts 0x34 at offset 8 and 0x56 at offset 9.
        for (auto [offset, word] : {std::pair{6, high}, std::pair{8, upper}, std::pair{10, lower}}) {
            control[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(word >> 8);
            control[static_cast<std::size_t>(offset) + 1] = static_cast<std::uint8_t>(word);
        }
        return comms;
    }
    // The returned connection keeps using this logger, which is why it belongs to the fixture and
    // not to Halted().
    simlogger::SimLogger logger;
};

TEST_F(HaltLocationTest, LocationOfAnInvalidConfigurationHalt)
{
    struct Case {
        std::uint16_t high, upper, lower;
        QString ending;
    };
    // The last two words join into one 32-bit number: 0x3456 and 0x789A give 0x3456789A. Three
    // zero words mean that no location is known, but a single bit set in one of them is enough to
    // show it.
    const Case cases[] = {
        {0x0012, 0x3456, 0x789A, QStringLiteral("BAD_CFG\nHalt Location: 0x0012:0x3456789A")},
        {0, 0, 0, QStringLiteral("BAD_CFG\n(Could not determine halt location)")},
        {0, 0, 0x0001, QStringLiteral("BAD_CFG\nHalt Location: 0x0000:0x00000001")},
    };
    for (const Case& c : cases) {
        auto comms = Halted(c.high, c.upper, c.lower);
        ScriptedPrompts prompts;
        prompts.Then(IDOK);
        CPWCommsExceptionHandler handler("Send Configuration", 3);
        try {
            std::uint8_t byte[2];
            comms->Read(byte, 2, MemoryArea::Presence, 0);
            FAIL() << "no halt";
        } catch (const CANHaltException& e) {
            // The handler gets the connection so that it can read the location, and it must do so
            // while the logger is still halted.
            EXPECT_FALSE(handler.HandleForDevice(e, comms.get()));
        }
        EXPECT_TRUE(prompts.Last().Text.startsWith(QStringLiteral("The KVR contains an invalid configuration file.")));
        EXPECT_TRUE(prompts.Last().Text.endsWith(c.ending)) << prompts.Last().Text.toStdString();
        EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Send Configuration"));
        // The halt is not tolerated afterwards.
        std::uint8_t byte[2];
        // Reading the location needs the halt to be ignored for a while. This read proves that the
        // exception made for it has ended and that a halt is raised again.
        EXPECT_THROW(comms->Read(byte, 2, MemoryArea::Presence, 0), CANHaltException);
    }
}

TEST_F(HaltLocationTest, ChangedDeviceIsAskedForBack)
{
    auto transport = std::make_unique<CGatewayToLocalCommsProtocol>(new simlogger::SimPipeDriver(logger), 3);
    transport->SetPause([this](int ms) { logger.AdvanceTime(ms); });
    // The option makes the connection remember which device it met, which is what later checks
    // compare with.
    CDashComms comms(std::move(transport), kDashCommsRememberIdentity, nullptr, {});
    CPWCommsExceptionHandler handler("Op", 3);
    // No script is set up because the serial number still matches: the handler goes on without
    // asking.
    EXPECT_TRUE(handler.HandleForDevice(Can(0xE000000A), &comms)) << "the same device goes on";

    // A reference into the logger's memory. Flipping one bit makes it look like another device,
    // and flipping it again brings the first one back.
    auto& serial = logger.Area(MemoryArea::SerialNumber)[3];
    serial ^= 0x02;
    ScriptedPrompts prompts;
    // The answer is a function, so the original device returns while the question is open. The
    // check after Retry then finds it, and one question is enough.
    prompts.Then([&](const PromptRequest&) {
        serial ^= 0x02; // put back
        return IDRETRY;
    });
    EXPECT_TRUE(handler.HandleForDevice(Can(0xE000000A), &comms));
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("The KVR has been changed. Please re-attach the original KVR") + kRetryPrompt);

    // This time the device stays changed, so retrying does not help. The script allows for two
    // retries and a closing message, in line with the limit of 3.
    serial ^= 0x02;
    ScriptedPrompts final;
    final.Then(IDRETRY).Then(IDRETRY).Then(IDOK);
    EXPECT_FALSE(handler.HandleForDevice(Can(0xE000000A), &comms));
    EXPECT_EQ(final.Last().Text, kCannotComplete + QStringLiteral("The KVR has been changed."));
}

// A device whose serial number read fails with the code the test sets.
struct NoPowerTest : HandlerTest {
    // The callback reads the code at each transfer, so a test can change the outcome while a
    // window is open. Zero lets the transfer succeed.
    NoPowerTest()
    {
        auto transport = std::make_unique<kvrtest::RecordingTransport>();
        transport->Fail = [this] {
            if (failWith != 0)
                throw CANException(failWith, "");
        };
        device = std::make_unique<kvrtest::KvrComms>(std::move(transport));
    }
    // Gives null when no modal window is open or when it is of another class; callers must check
    // for that.
    static TFormDashCommsNoPower* OpenWindow()
    {
        return qobject_cast<TFormDashCommsNoPower*>(QApplication::activeModalWidget());
    }

    // Declared before the device and so destroyed after it, since the device's transport reads
    // this value through the callback.
    std::uint32_t failWith = 0xE0000002;
    std::unique_ptr<kvrtest::KvrComms> device;
};

// Both a success and a failure other than missing power close the window with true, so the caller
// tries again and meets any new failure itself.
TEST_F(NoPowerTest, WindowWaitsWhilePowerIsMissingAndClosesOnAnyOtherOutcome)
{
    for (std::uint32_t outcome : {0u, 0xE0000009u}) {
        CPWCommsExceptionHandler handler("Send Configuration", 3);
        failWith = 0xE0000002;
        int rounds = 0;
        // Starts as true, so the check at the end also proves that the nested call was really
        // made.
        bool nested = true;
        QTimer driver;
        driver.setInterval(10);
        // HandleForDevice does not return until the window closes. This callback runs inside the
        // window's event loop and is the only way to act meanwhile.
        QObject::connect(&driver, &QTimer::timeout, [&] {
            TFormDashCommsNoPower* window = OpenWindow();
            // A tick can come before the window is up; it is then ignored.
            if (!window)
                return;
            window->Timer->stop(); // the test drives the rounds
            if (rounds == 0) {
                EXPECT_EQ(window->windowTitle(), QStringLiteral("Send Configuration"));
                EXPECT_EQ(window->LabelCable->text(),
                          QStringLiteral("Ensure the interface cable is connected to the KVR."));
                // Saves a picture of the window as a test artefact; its content is not compared
                // with anything.
                window->grab().save(kvrtest::ArtefactPath(QStringLiteral("dash_comms_no_power.png")));
                // A no-power failure seen while the window is up opens no second one.
                nested = handler.Handle(Can(0xE0000002));
            }
            // Ticks 1 to 3 probe with power still missing, and the window must stay. Tick 4 skips
            // this branch, sets the new outcome and probes once more, which closes it. That is why
            // the count ends at 4.
            if (++rounds < 4) {
                window->Probe();
                EXPECT_TRUE(window->isVisible()) << rounds;
                return;
            }
            // Stopped before the last probe, so no further tick runs once the window has closed.
            driver.stop();
            failWith = outcome;
            window->Probe();
        });
        driver.start();
        EXPECT_TRUE(handler.HandleForDevice(Can(0xE0000002), device.get())) << outcome;
        EXPECT_EQ(rounds, 4);
        EXPECT_FALSE(nested);
        // The nested failure opened no second window, yet the option to offer one is on after the
        // first has closed, so a later loss of power is offered the window again.
        EXPECT_EQ(handler.GetOptions() & CCommsExceptionHandler::kOfferNoPowerWindow, 1);
    }
}

TEST_F(NoPowerTest, CancelEndsTheOperation)
{
    CPWCommsExceptionHandler handler("Op", 3);
    // A zero timer fires as soon as an event loop runs, here the window's own. The device keeps
    // failing, so the button is what ends the wait.
    QTimer::singleShot(0, [] {
        if (TFormDashCommsNoPower* window = OpenWindow())
            window->ButtonCancel->click();
    });
    EXPECT_FALSE(handler.HandleForDevice(Can(0xE0000002), device.get()));
}

TEST_F(NoPowerTest, BaseHandlersWindowAsksTheHandler)
{
    // The base handler gets its device at construction and opens a different window class, so
    // OpenWindow() would not find it.
    CCommsExceptionHandler handler(device.get(), "Op", 3);
    int rounds = 0;
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* window = qobject_cast<TFormCommsNoPower*>(QApplication::activeModalWidget());
        if (!window)
            return;
        window->Timer->stop();
        // The first tick probes while power is missing and the window stays; the second clears the
        // failure and closes it. The count therefore ends at 2.
        if (rounds++ == 0) {
            EXPECT_EQ(window->windowTitle(), QStringLiteral("No Power"));
            EXPECT_EQ(window->LabelCable->text(), QStringLiteral("Ensure the interface cable is connected to the KVR."));
            window->grab().save(kvrtest::ArtefactPath(QStringLiteral("comms_no_power.png")));
            // Its own no-power failure answers false there: still waiting.
            window->Probe();
            EXPECT_TRUE(window->isVisible());
            return;
        }
        driver.stop();
        // Cleared before the probe, so that the transfer made by the probe succeeds.
        failWith = 0;
        window->Probe();
    });
    driver.start();
    EXPECT_TRUE(handler.Handle(Can(0xE0000002)));
    EXPECT_EQ(rounds, 2);
}

} // namespace

namespace {

// Without a device to ask, the window opens a connection of its own for each probe, using the
// installed connection. Both hardware layers are faked so that the outcome depends on the queued
// failures and the simulated logger.
TEST(NoPowerWindowWithoutDevice, ConnectsAnewEachRound)
{
    simlogger::FakeD2xx usb;
    kvrtest::FakeCanLayer can;
    simlogger::SimLogger logger;
    can.Logger = &logger;
    kvrtest::InstalledConnections connections;
    connections.Use(std::make_unique<CCANDeviceConnectionInfo>(true));

    TFormDashCommsNoPower window(std::string("Device"), nullptr);
    // With the window's timer stopped, rounds happen only when the test calls Probe.
    window.Timer->stop();
    EXPECT_EQ(window.LabelCable->text(), QStringLiteral("Ensure the interface cable is connected to the Device."));
    // Shown without running a modal loop, so the test keeps control between the probes.
    window.show();
    // One failure is queued. The first probe uses it up and the window stays; the second reaches
    // the simulated logger and the window accepts.
    can.Failures = {0xE0000002};
    window.Probe();
    EXPECT_TRUE(window.isVisible());
    // A dialog that has not finished also reports Rejected, so it is the visibility check above
    // that shows the window still waiting.
    EXPECT_EQ(window.result(), QDialog::Rejected);
    window.Probe();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(window.isVisible());
    // Done while the fake USB library still exists, as the loaded library outlasts the driver
    // objects that use it.
    CGatewayDriver_FT_Win32_Persist().UnloadDriverLibrary();
}

} // namespace

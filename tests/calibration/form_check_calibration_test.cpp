/*
 * Runs the live check window against a simulated logger reached through a faked USB-to-CAN
 * interface. The window's timer handler connects, deals with the loader and the device type, and
 * then calls a measuring function supplied by the fixture, which counts calls, records the
 * connection and can be told to fail. Tests call the handler directly instead of waiting for the
 * timer, then read the labels, the dialog result and the timer state. A failure comes up as a
 * prompt whose scripted answer decides between retrying and closing.
 */
#include "calibration/editors/form_check_calibration.h"

#include "comms/commsexception.h"
#include "comms/connection_records.h"
#include "comms/dash_comms.h"
#include "tests/comms/comms_test_support.h"
#include "tests/comms/fake_can_interface.h"
#include "comms/usb_gateway_driver.h"
#include "tests/simlogger/fake_d2xx.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>

namespace {

// A logger behind the USB-to-CAN interface of the current connection.
simlogger::SimLoggerOptions BehindTheInterface(simlogger::SimLoggerOptions options)
{
    // These two are set whatever the test asked for, because the fixture connects through the
    // interface. The other options pass through unchanged.
    options.usbToCan = true;
    options.restartSilenceMs = 0;
    return options;
}

class CheckCalibrationTest : public ::testing::Test {
protected:
    explicit CheckCalibrationTest(simlogger::SimLoggerOptions options = {}) : logger(BehindTheInterface(options))
    {
        usb.Devices = {{"56536", "KVR Gateway", &logger}};
        connections.Use(std::make_unique<CCANDeviceConnectionInfo>(true));
    }
    // A destructor body runs before the members are destroyed, so the driver library is unloaded
    // while the fakes behind it still exist.
    ~CheckCalibrationTest() override { CGatewayDriver_FT_Win32_Persist().UnloadDriverLibrary(); }

    std::unique_ptr<TFormCheckCalibration> Make(const std::string& pinName = "AV 1")
    {
        return std::make_unique<TFormCheckCalibration>(
            nullptr, "45", pinName,
            [this](void* context, CDashComms* comms, CheckCalResult* result) {
                // The window has to hand back the context it was given, which is the fixture
                // itself.
                EXPECT_EQ(context, this);
                connectionsSeen.insert(comms);
                ++measured;
                // Counts the failures still to come. The call has already been counted when it
                // throws, so one failure followed by a retry makes two measurements. The result is
                // left unwritten on a failure.
                if (fail > 0) {
                    --fail;
                    throw CCommsException(2, 1, "Read failed");
                }
                *result = next;
            },
            this);
    }
    QString Text(TFormCheckCalibration& form, const char* name) { return form.findChild<QLabel*>(name)->text(); }

    simlogger::FakeD2xx usb;
    kvrtest::FakeCanLayer can;
    kvrtest::InstalledConnections connections;
    kvrtest::QuietReporter reporter;
    simlogger::SimLogger logger;
    std::set<CDashComms*> connectionsSeen;
    int measured = 0;
    int fail = 0;
    CheckCalResult next {"1.234 V", "Input", "56 C", "Calibrated"};
};

TEST_F(CheckCalibrationTest, DetailsNameThePin)
{
    auto form = Make();
    // The number is the 45 passed by Make. With an empty pin name the whole line is hidden instead
    // of showing a gap.
    EXPECT_EQ(Text(*form, "LabelInputDetails"), "Measuring the input value on KVR input AV 1 (Pin No. 45).");
    EXPECT_FALSE(form->findChild<QLabel*>("LabelInputDetails")->isHidden());
    EXPECT_TRUE(Text(*form, "LabelTitle1").isEmpty());
    auto unnamed = Make("");
    EXPECT_TRUE(unnamed->findChild<QLabel*>("LabelInputDetails")->isHidden());
}

TEST_F(CheckCalibrationTest, TicksShareOneConnectionAndKeepEmptyTitles)
{
    auto form = Make();
    form->show();
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_EQ(form->Timer1->interval(), 200);
    // Ten ticks that leave a single pointer in connectionsSeen show that the connection is kept
    // from tick to tick and not opened anew.
    for (int i = 0; i < 10; ++i)
        form->Timer1Timer();
    EXPECT_EQ(measured, 10);
    EXPECT_EQ(connectionsSeen.size(), 1u);
    EXPECT_EQ(Text(*form, "LabelResult2"), "56 C");
    // Empty titles leave the earlier headings standing, but an empty result does clear its label.
    next = {"", "", "2.000 V", ""};
    form->Timer1Timer();
    EXPECT_EQ(Text(*form, "LabelTitle1"), "Input");
    EXPECT_EQ(Text(*form, "LabelTitle2"), "Calibrated");
    EXPECT_EQ(Text(*form, "LabelResult1"), "");
    EXPECT_EQ(Text(*form, "LabelResult2"), "2.000 V");
    EXPECT_TRUE(form->Timer1->isActive());
    form->grab().toImage().save(kvrtest::ArtefactPath("check_calibration.png"));
}

TEST_F(CheckCalibrationTest, FirstTickFailureRetriesOrCloses)
{
    auto form = Make();
    form->show();
    fail = 1;
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDRETRY);
    form->Timer1Timer();
    EXPECT_EQ(measured, 2) << "Retry measures again within the tick";
    EXPECT_TRUE(prompts.Last().Text.contains("Read failed")) << prompts.Last().Text.toStdString();
    EXPECT_TRUE(form->Timer1->isActive());

    // Cancel rejects the dialog and also stops the timer, so no further tick measures for a closed
    // window.
    fail = 1;
    prompts.Then(IDCANCEL);
    form->Timer1Timer();
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->Timer1->isActive());
}

TEST_F(CheckCalibrationTest, LoaderIsClearedAndResetOnce)
{
    // One reset gets the logger out of its loader, and the same tick then goes on to measure.
    logger.SetInLoader(true);
    auto form = Make();
    form->show();
    form->Timer1Timer();
    EXPECT_EQ(logger.Restarts(), 1);
    EXPECT_FALSE(logger.InLoader());
    EXPECT_EQ(measured, 1);
}

struct StuckInLoader : CheckCalibrationTest {
    static simlogger::SimLoggerOptions Options()
    {
        simlogger::SimLoggerOptions options;
        // The reset that helps in the test above has no effect with this option, so the window
        // ends with the firmware message and never measures.
        options.loaderSurvivesReset = true;
        return options;
    }
    StuckInLoader() : CheckCalibrationTest(Options()) {}
};

TEST_F(StuckInLoader, FirmwareMessageGoesThroughTheRetryHandler)
{
    logger.SetInLoader(true);
    auto form = Make();
    form->show();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDCANCEL);
    form->Timer1Timer();
    EXPECT_TRUE(prompts.Last().Text.contains("The KVR contains an incompatible or invalid firmware version. You must "
                                             "upgrade the KVR firmware first."))
        << prompts.Last().Text.toStdString();
    EXPECT_EQ(measured, 0);
    EXPECT_EQ(form->result(), QDialog::Rejected);
}

TEST_F(CheckCalibrationTest, WrongDeviceTypeGoesThroughTheRetryHandler)
{
    simlogger::SimLoggerOptions options;
    options.deviceId = 0x0F000102;
    simlogger::SimLogger other(BehindTheInterface(options));
    // Takes the place of the fixture's logger before the first tick connects. The device is
    // refused ahead of the measurement, so the count stays at 0.
    usb.Devices = {{"56536", "KVR Gateway", &other}};
    auto form = Make();
    form->show();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDCANCEL);
    form->Timer1Timer();
    EXPECT_TRUE(prompts.Last().Text.contains("Cannot perform operation, the device hardware is incompatible with"));
    EXPECT_EQ(measured, 0);
}

} // namespace

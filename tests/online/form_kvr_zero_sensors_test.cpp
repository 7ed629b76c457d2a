/*
 * Drives the zero sensors window through its opening check, live values, zeroing and closing, with
 * a simulated logger and a fake configuration helper. The opening check compares the CRC word in
 * the logger's Configuration area with the helper's current document: equal words lead to the
 * sensor list, a difference to the mismatch dialog. The fixture starts with equal words and a raw
 * reading of 300, and the tests disturb one of these before Open or silence the logger later.
 * Zeroing works on a copy that reaches the document on OK.
 */
#include "online/windows/form_kvr_zero_sensors.h"

#include "comms/dash_comms.h"
#include "comms/gateway_to_local_comms_protocol.h"
#include "comms/memory_areas.h"
#include "online/windows/form_kvr_config_mismatch.h"
#include "online/windows/frame_kvr_zero_sensors_custom_tab.h"
#include "online/zero_sensor_mgr.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/online/fake_config_helper.h"
#include "tests/online/zero_sensor_support.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/simlogger/sim_pipe_driver.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace zerotest;

class ZeroSensorsWindow : public ::testing::Test {
protected:
    ZeroSensorsWindow()
    {
        auto group = std::make_unique<CZeroSensorInfoGroup>("Front");
        group->GetInfos().emplace_back(kPinChannel, 0u, 0.0);
        config.Document.GetZeroSensors()->GetGroups().push_back(std::move(group));
        // Lent rather than moved into Current, because the document stays part of config and the
        // tests look at it after the window has closed.
        helper.Borrowed = &config.Document;
        DeviceHolds(config.Document);
        SetRaw(300);
    }

    // The device's configuration CRC word as a send of the document leaves it.
    void DeviceHolds(CDeviceConfig& document)
    {
        const std::uint8_t* image = document.GetImage();
        // The bytes are swapped within each 16-bit half: an image that starts 11 22 33 44 is
        // stored as 22 11 44 33. Only these four bytes are written, which is enough for the
        // comparison.
        const std::uint8_t swapped[4] = {image[1], image[0], image[3], image[2]};
        std::memcpy(logger.Area(MemoryArea::Configuration).data(), swapped, 4);
    }
    void SetRaw(std::int32_t raw)
    {
        // Stored high byte first, so 300 becomes 00 00 01 2C.
        const auto value = static_cast<std::uint32_t>(raw);
        const std::uint8_t bytes[4] = {std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8),
                                       std::uint8_t(value)};
        std::memcpy(logger.Area(MemoryArea::LiveInputs).data() + 119 * 4, bytes, 4);
    }

    std::unique_ptr<TFormKVRZeroSensors> Open()
    {
        // Every window of a test gets the same helper, so the recorded calls add up until they are
        // cleared.
        auto window = std::make_unique<TFormKVRZeroSensors>(nullptr, &helper);
        window->DeviceAccess().SetCommsMaker([this](const std::set<eHALT_REASON>& tolerated) {
            auto transport = std::make_unique<CGatewayToLocalCommsProtocol>(new simlogger::SimPipeDriver(logger), 3);
            transport->SetPause([this](int ms) { logger.AdvanceTime(ms); });
            return std::make_unique<CDashComms>(std::move(transport), kDashCommsRememberIdentity, nullptr, tolerated);
        });
        window->DeviceAccess().SetPause([this](int ms) { logger.AdvanceTime(ms); });
        window->show();
        return window;
    }
    static QString CurrentValue(TFormKVRZeroSensors& window)
    {
        QTreeWidget* list = window.findChild<QTreeWidget*>("ListView");
        // An empty text stands for a list that is not filled yet, so tests can wait on this from
        // the moment the window opens.
        return list->topLevelItemCount() > 0 ? list->topLevelItem(0)->text(3) : QString();
    }
    // A closed window is only hidden and the test still owns it, so ChangesMade can be asked
    // afterwards.
    static bool Closed(TFormKVRZeroSensors& window) { return !window.isVisible(); }

    // Declared before the helper, which holds a pointer to this document, and so destroyed after
    // it.
    ZeroConfig config;
    onlinetest::FakeConfigHelper helper;
    simlogger::SimLogger logger;
};

TEST_F(ZeroSensorsWindow, EqualCrcsShowTheGroupsAndTheirLiveValues)
{
    auto window = Open();
    // The shown value is the raw reading less the sensor's first input point of 100: 300 gives
    // 200, and the 500 set further down gives 400.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return CurrentValue(*window) == QStringLiteral("200"); }));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Zero Sensors"));
    QTreeWidget* list = window->findChild<QTreeWidget*>("ListView");
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Oil Pressure"));
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("Input"));
    EXPECT_TRUE(window->findChild<QTimer*>("TimerRefresh")->isActive());
    EXPECT_EQ(window->findChild<QTimer*>("TimerRefresh")->interval(), 200);
    SetRaw(500);
    ASSERT_TRUE(kvrtest::WaitFor([&] { return CurrentValue(*window) == QStringLiteral("400"); }));
    window->grab().save(kvrtest::ArtefactPath(QStringLiteral("kvr_zero_sensors.png")));
    EXPECT_TRUE(helper.Calls.empty());
}

TEST_F(ZeroSensorsWindow, OkWithoutZeroingChangesNothingAndAfterZeroingTakesTheCopy)
{
    {
        auto window = Open();
        ASSERT_TRUE(kvrtest::WaitFor([&] { return CurrentValue(*window) == QStringLiteral("200"); }));
        window->findChild<QPushButton*>("ButtonOK")->click();
        EXPECT_TRUE(Closed(*window));
        // Watching live values is not an edit, so OK must leave the document alone.
        EXPECT_FALSE(window->ChangesMade());
        EXPECT_EQ(config.Inputs(), (std::vector<std::int32_t> {100, 900}));
    }
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return CurrentValue(*window) == QStringLiteral("200"); }));
    window->findChild<QPushButton*>("ButtonZero")->click();
    // Zeroing changes the copy only, until OK.
    EXPECT_EQ(config.Inputs(), (std::vector<std::int32_t> {100, 900}));
    window->findChild<QPushButton*>("ButtonOK")->click();
    EXPECT_TRUE(window->ChangesMade());
    // Zeroing at a raw reading of 300 moves the point at 100 up by 200, and the other point moves
    // with it: 900 becomes 1100, so the span of 800 is kept.
    EXPECT_EQ(config.Inputs(), (std::vector<std::int32_t> {300, 1100}));
}

TEST_F(ZeroSensorsWindow, ADifferentConfigurationAsksAndCancelCloses)
{
    // Inverting the first byte always changes it, and it is one of the four that are compared, so
    // the document no longer matches the logger.
    config.Document.WriteImage().Edit([&](std::span<std::uint8_t> image) { image.data()[0] ^= 0xFF; });
    kvrtest::ModalDialogDriver driver;
    // The answer is prepared before Open, because the dialog is modal and the test body cannot act
    // while it is up.
    driver.Then([](QWidget& form) {
        auto* mismatch = dynamic_cast<TFormKVRConfigMismatch*>(&form);
        ASSERT_NE(mismatch, nullptr);
        EXPECT_TRUE(mismatch->IsMismatch());
        EXPECT_TRUE(mismatch->RetrieveRadioButton->isChecked());
        EXPECT_TRUE(mismatch->IgnoreRadioButton->isHidden());
        EXPECT_FALSE(mismatch->LabelFunctionAlwaysUses2->isHidden());
        mismatch->ButtonCancel->click();
    });
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Closed(*window); }));
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_TRUE(helper.Calls.empty());
    EXPECT_FALSE(window->ChangesMade());
}

TEST_F(ZeroSensorsWindow, SendOrGetRunsAndTheCheckRepeats)
{
    for (const char* choice : {"SendRadioButton", "RetrieveRadioButton"}) {
        SCOPED_TRACE(choice);
        helper.Calls.clear();
        // The first pass ends with the logger matching the document, so the byte is inverted again
        // to make them differ for the second choice.
        config.Document.WriteImage().Edit([&](std::span<std::uint8_t> image) { image.data()[0] ^= 0xFF; });
        // The check needs the two to agree, no matter which side moved. The fake Get therefore
        // changes the logger too and leaves the document as it is.
        auto matchDevice = [this] { DeviceHolds(config.Document); };
        helper.OnSend = matchDevice;
        helper.OnGet = matchDevice;
        kvrtest::ModalDialogDriver driver;
        driver.Then([choice](QWidget& form) {
            form.findChild<QRadioButton*>(choice)->setChecked(true);
            form.findChild<QPushButton*>("ButtonOK")->click();
        });
        auto window = Open();
        ASSERT_TRUE(kvrtest::WaitFor([&] { return CurrentValue(*window) == QStringLiteral("200"); }));
        // A single call shows that the repeated check found equal words and did not ask again.
        EXPECT_EQ(helper.Calls.size(), 1u);
        EXPECT_EQ(helper.Calls[0], std::string(choice) == "SendRadioButton" ? "send" : "get");
    }
}

TEST_F(ZeroSensorsWindow, AnInvalidDeviceConfigurationOffersSendOnly)
{
    // The CRC words still agree here, so the dialog can only come from the halt the logger
    // reports.
    logger.ScriptHalt(CFG_CRC_ERROR);
    kvrtest::ModalDialogDriver driver;
    driver.Then([](QWidget& form) {
        auto* mismatch = dynamic_cast<TFormKVRConfigMismatch*>(&form);
        ASSERT_NE(mismatch, nullptr);
        EXPECT_EQ(mismatch->LabelWarning->text(), QStringLiteral("The configuration in the KVR is not valid."));
        EXPECT_FALSE(mismatch->RetrieveRadioButton->isEnabled());
        EXPECT_TRUE(mismatch->SendRadioButton->isChecked());
        mismatch->ButtonCancel->click();
    });
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Closed(*window); }));
}

TEST_F(ZeroSensorsWindow, WithoutAConfigurationTheDevicesIsGotFirst)
{
    helper.Borrowed = nullptr;
    // The document brought by the Get is the one the logger already holds, so the check that
    // follows passes without a dialog.
    helper.OnGet = [this] { helper.Borrowed = &config.Document; };
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return CurrentValue(*window) == QStringLiteral("200"); }));
    EXPECT_EQ(helper.Calls, (std::vector<std::string> {"get"}));
}

TEST_F(ZeroSensorsWindow, AGetThatNeverBringsAConfigurationEnds)
{
    // OnGet is left unset, so each Get is recorded but the helper still has no document.
    helper.Borrowed = nullptr;
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Closed(*window); }));
    // The number of fruitless Gets is limited, or the window would ask for ever. The round
    // parentheses build a vector of kMaxEmptyGets entries that all read get.
    EXPECT_EQ(helper.Calls, (std::vector<std::string>(TFormKVRZeroSensors::kMaxEmptyGets, "get")));
}

TEST_F(ZeroSensorsWindow, NoConfigurationAndAnInvalidOneInTheDeviceIsAnError)
{
    helper.Borrowed = nullptr;
    // There is no document to send and no valid one to get, so neither choice of the mismatch
    // dialog would help and a plain warning takes its place.
    logger.ScriptHalt(BAD_CFG);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Closed(*window); }));
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Configuration Error"));
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("The configuration in the KVR is not valid.\nZero Sensors cannot operate without a valid "
                             "configuration in the KVR.\n\nPlease send a valid configuration to the KVR and try again."));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONWARNING);
}

TEST_F(ZeroSensorsWindow, UnpluggingBeforeAnyEditClosesSilently)
{
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return CurrentValue(*window) == QStringLiteral("200"); }));
    // No answer is scripted, as nothing has been edited and the window is expected to close
    // without a question.
    logger.SetSilent(true);
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Closed(*window); }));
    EXPECT_FALSE(window->ChangesMade());
    EXPECT_EQ(config.Inputs(), (std::vector<std::int32_t> {100, 900}));
}

TEST_F(ZeroSensorsWindow, UnpluggingAfterZeroingKeepsTheWorkForOk)
{
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return CurrentValue(*window) == QStringLiteral("200"); }));
    window->findChild<QPushButton*>("ButtonZero")->click();
    logger.SetSilent(true);
    QLabel* status = window->findChild<QLabel*>("LabelStatus");
    ASSERT_TRUE(kvrtest::WaitFor([&] { return !status->isHidden(); }));
    // The copy now holds zeroing that closing would lose, so the window stays open, stops its
    // timer and still lets OK apply the work.
    EXPECT_FALSE(Closed(*window));
    EXPECT_EQ(status->text(), QStringLiteral("The values are no longer read from the KVR."));
    EXPECT_FALSE(window->findChild<QTimer*>("TimerRefresh")->isActive());
    window->findChild<QPushButton*>("ButtonOK")->click();
    EXPECT_TRUE(window->ChangesMade());
    EXPECT_EQ(config.Inputs(), (std::vector<std::int32_t> {300, 1100}));
}

} // namespace

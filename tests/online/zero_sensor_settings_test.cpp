/*
 * Tests which channels may be zeroed and how the settings dialog edits one sensor. The fixture
 * builds a configuration, a manager with a group that already holds the pin channel, and a second,
 * empty group. The first test writes pins, dictionary entries and CAN records and asks the allow
 * list about each channel. The others open the dialog on a sensor pointer owned by the test and
 * check when the dialog replaces that sensor, keeps it or refuses to go on.
 */
#include "online/windows/form_kvr_zero_custom_sensor_select.h"

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/ui/channel_select_filter.h"
#include "config/comms_device_type_list.h"
#include "config/document/config_image.h"
#include "config/image/image_build_layout.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/pins_manager.h"
#include "device/quarn_device.h"
#include "device/slave_devices_mgr.h"
#include "online/allowed_zero_channels.h"
#include "online/windows/zero_sensor_frames.h"
#include "online/zero_sensor_mgr.h"
#include "tests/online/zero_sensor_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace zerotest;

class ZeroSensorSettings : public ::testing::Test {
protected:
    ZeroSensorSettings()
    {
        CZeroSensorInfoGroup persisted("Front");
        persisted.GetInfos().emplace_back(kPinChannel, 0u, 0.0);
        // The group is built from the stored description, so the manager starts as if the sensor
        // had been loaded with a configuration. Front relies on this being the first group.
        manager.GetGroups().push_back(std::make_unique<CZeroSensorGroup>(&manager, persisted));
        // This group belongs to the same manager but isn't in its list, and it holds no sensors,
        // so nothing is excluded on its account.
        other = std::make_unique<CZeroSensorGroup>(&manager, CZeroSensorInfoGroup("Other"));
    }
    CZeroSensorGroup& Front() { return *manager.GetGroups()[0]; }
    static bool Offers(const ChannelSelectAllowList& allowed, std::int16_t id)
    {
        // The entry passed is a blank one, so the tests judge a channel by its id alone.
        return allowed.Accept(id, CHANNEL_LIST_ENTRY());
    }
    // Input pins of the third expander other than the zeroed one.
    std::vector<IInputPin*> OtherPins()
    {
        // Index 2 is the third expander, so the configuration must hold at least three.
        IQuarnDevice* expander = InterfaceOf<ISlaveDevicesMgr>(config.Document.GetRootDevice())->GetSlaves()[2];
        std::vector<IInputPin*> pins;
        InterfaceOf<IPinsManager>(expander)->GetInputPins(pins);
        std::vector<IInputPin*> others;
        for (IInputPin* pin : pins) {
            if (pin != config.Pin())
                others.push_back(pin);
        }
        return others;
    }

    // The order of these members matters. The manager takes the address of the document, and the
    // second group that of the manager, so each is built after what it points to and destroyed
    // before it.
    ZeroConfig config;
    CZeroSensorMgr manager {&config.Document};
    std::unique_ptr<CZeroSensorGroup> other;
};

TEST_F(ZeroSensorSettings, ThePickerOffersZeroableChannelsNotYetInTheGroup)
{
    ASSERT_TRUE(config.Pin()->IsAnalog());
    IInputPin* analog = nullptr;
    IInputPin* digital = nullptr;
    for (IInputPin* pin : OtherPins()) {
        if (pin->IsAnalog() && !analog)
            analog = pin;
        else if (!pin->IsAnalog() && !digital)
            digital = pin;
    }
    // The analogue pin is required, since the data type check needs a pin that would otherwise be
    // accepted. The digital one is optional: without it 601 is never added and is still not
    // offered.
    ASSERT_NE(analog, nullptr);
    config.AddChannel(600, "Angle");
    CHANNEL_LIST_ENTRY angle;
    ASSERT_TRUE(config.Document.GetChannelList()->TryGetChannel(600, angle));
    angle.DataType = 7;
    // The entry was edited as a local copy, so it has to be stored back before the dictionary
    // shows the new data type.
    config.Document.GetChannelList()->SetChannel(600, angle);
    analog->SetChannelId(600);
    if (digital) {
        config.AddChannel(601, "Switch");
        digital->SetChannelId(601);
    }
    // A pin whose channel the dictionary does not list.
    OtherPins().back()->SetChannelId(602);

    // Transmit setups are left out: CAN type 9 transmits; type 8 is an async
    // expander whose async type 3 transmits and 4 receives.
    GetCanDeviceTypeList().SetEntries({{9, true, false, false, false, {}}, {8, false, false, true, false, {}}});
    GetAsyncDeviceTypeList().SetEntries({{3, true, false, false, false, {}}, {4, false, false, false, false, {}}});
    // The checks run inside the edit, where the records written just above are in place.
    config.Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
        std::uint8_t* image = written.data();
        auto record = [](int r) { return image_build::kCanTemplates + r * image_build::kCanTemplateBytes; };
        // Fills the four fields of one record at fixed offsets from its start: CAN type at 0,
        // channel id at 2, a count or flag of 1 at 7688, and async type at 8022. Record 10 starts
        // ten record lengths after the base.
        auto entry = [&](int r, std::int16_t id, std::int16_t canType, std::int16_t asyncType) {
            WriteImageInt16(image, record(r), canType);
            WriteImageInt16(image, record(r) + 8022, asyncType);
            WriteImageInt16(image, record(r) + 7688, 1);
            WriteImageInt16(image, record(r) + 2, id);
        };
        // The four records cover the cases in turn: a transmitting type, an async expander with a
        // transmitting device, the same expander with a receiving one, and type 0, which is in
        // neither list and so is no transmitter.
        entry(10, 700, 9, 0);
        entry(11, 701, 8, 3);
        entry(12, 702, 8, 4);
        entry(13, 703, 0, 0);

        const auto allowed = BuildAllowedZeroChannels(Front(), config.Document);
        EXPECT_FALSE(Offers(*allowed, kPinChannel)) << "already in the group";
        EXPECT_TRUE(Offers(*allowed, kCommsChannel));
        EXPECT_FALSE(Offers(*allowed, 600)) << "angle percentage";
        EXPECT_FALSE(Offers(*allowed, 601)) << "not an analogue input";
        EXPECT_FALSE(Offers(*allowed, 602)) << "not in the dictionary";
        EXPECT_FALSE(Offers(*allowed, 700)) << "transmit setup";
        EXPECT_FALSE(Offers(*allowed, 701)) << "transmitting async device";
        EXPECT_TRUE(Offers(*allowed, 702)) << "receiving async device";
        EXPECT_TRUE(Offers(*allowed, 703));
        // The same pin channel was refused for the first group, so being in use bars a channel
        // only from the group that holds it.
        EXPECT_TRUE(Offers(*BuildAllowedZeroChannels(*other, config.Document), kPinChannel));
        // The type lists are shared by the whole program and would carry over into later tests.
        // The checks above don't stop at a failure, so these lines are still reached.
        GetCanDeviceTypeList().SetEntries({});
        GetAsyncDeviceTypeList().SetEntries({});
    });
}

TEST_F(ZeroSensorSettings, OutputSetsTheLabelAndMethodAtOnceAndCancelKeepsTheCallersSensor)
{
    // The dialog is given a clone, as the group keeps its own sensor. The raw pointer taken next
    // lets the test tell later whether the clone was replaced.
    std::unique_ptr<CZeroSensor> sensor = Front().GetSensors()[0]->Clone(&Front());
    CZeroSensor* callers = sensor.get();
    TFormKVRZeroCustomSensorSelect dialog(nullptr, &Front(), &sensor, &config.Document);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Zero Input Settings"));
    EXPECT_EQ(dialog.EditInputChannel->text(), QStringLiteral("Oil Pressure"));
    auto* frame = dynamic_cast<TZeroSensorPinFrame*>(dialog.CurrentFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->ComboBoxMethod->isEnabled());
    EXPECT_EQ(frame->LabelZeroXTo->text(), QStringLiteral("&Zero Input to :"));
    frame->ComboBoxMethod->setCurrentIndex(1);
    frame->ComboBoxMethodChange(true);
    EXPECT_EQ(frame->LabelZeroXTo->text(), QStringLiteral("&Zero Output to :"));
    // The method changes on the frame's working sensor straight away, without waiting for OK.
    EXPECT_EQ(frame->GetSensor()->GetInfo().GetMethod(), CZeroSensor::kOutputMethod);
    dialog.show();
    dialog.grab().save(kvrtest::ArtefactPath(QStringLiteral("kvr_zero_sensor_settings.png")));
    dialog.ButtonCancel->click();
    // Both checks are needed: the same pointer shows that the sensor wasn't replaced, and the
    // input method shows that the edit went to a separate working copy.
    EXPECT_EQ(sensor.get(), callers);
    EXPECT_EQ(sensor->GetInfo().GetMethod(), CZeroSensor::kInputMethod);
}

TEST_F(ZeroSensorSettings, OkStoresTheValueAndRefusesOneThatDoesNotParse)
{
    // An empty pointer opens the dialog with no channel chosen, which leads to the first refusal
    // below.
    std::unique_ptr<CZeroSensor> sensor;
    TFormKVRZeroCustomSensorSelect dialog(nullptr, &Front(), &sensor, &config.Document);
    kvrtest::ScriptedPrompts prompts;
    // One answer for each expected message: the missing channel, then the value that doesn't
    // parse.
    prompts.Then(IDOK).Then(IDOK);
    dialog.ButtonOkClick();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("You must select a channel to proceed."));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);

    dialog.TakeChannel(kCommsChannel);
    ASSERT_NE(dynamic_cast<TZeroSensorCommsFrame*>(dialog.CurrentFrame()), nullptr);
    dialog.CurrentFrame()->EditZeroValue->setText(QStringLiteral("twelve"));
    dialog.ButtonOkClick();
    EXPECT_EQ(prompts.Asked().size(), 2u);
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Zero Input Settings"));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONWARNING);
    // A result of 0 means the dialog wasn't accepted. The caller's pointer is still empty, so a
    // refused value leaves nothing half stored.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(sensor, nullptr);

    dialog.CurrentFrame()->EditZeroValue->setText(QStringLiteral("25"));
    dialog.ButtonOkClick();
    EXPECT_EQ(dialog.result(), IDOK);
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->GetInfo().GetChannelId(), kCommsChannel);
    EXPECT_EQ(sensor->GetInfo().GetZeroValue(), 25.0);
}

TEST_F(ZeroSensorSettings, WithoutACalibrationOkAsksFirst)
{
    config.Pin()->SetCalibration(nullptr);
    for (const int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer);
        std::unique_ptr<CZeroSensor> sensor = Front().GetSensors()[0]->Clone(&Front());
        TFormKVRZeroCustomSensorSelect dialog(nullptr, &Front(), &sensor, &config.Document);
        // This text isn't a number. Answering No still ends in IDOK, which shows that the value
        // isn't parsed when the pin has no calibration.
        dialog.CurrentFrame()->EditZeroValue->setText(QStringLiteral("not checked"));
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(answer);
        dialog.ButtonOkClick();
        EXPECT_EQ(prompts.Last().Text, QStringLiteral("The selected channel does not have a calibration assigned.\n\n"
                                                      "Do you want to assign a different channel now ?"));
        EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING);
        // Yes means choosing another channel, so the dialog stays open with result 0. No accepts
        // the sensor as it is.
        EXPECT_EQ(dialog.result(), answer == IDYES ? 0 : IDOK);
    }
}

TEST_F(ZeroSensorSettings, PickingTheSameChannelKeepsTheSensorAndAnotherTakesItsSettings)
{
    // Set before the clone is made, so that the dialog starts with 7 and the test can follow that
    // value from one sensor to the next.
    Front().GetSensors()[0]->GetInfo().SetZeroValue(7.0);
    std::unique_ptr<CZeroSensor> sensor = Front().GetSensors()[0]->Clone(&Front());
    TFormKVRZeroCustomSensorSelect dialog(nullptr, &Front(), &sensor, &config.Document);
    CZeroSensor* working = dialog.CurrentFrame()->GetSensor();
    dialog.TakeChannel(kPinChannel);
    // Comparing pointers shows that the working sensor was kept, not rebuilt with equal settings.
    EXPECT_EQ(dialog.CurrentFrame()->GetSensor(), working);
    EXPECT_EQ(dialog.CurrentFrame()->EditZeroValue->text(), QStringLiteral("7"));
    dialog.TakeChannel(kCommsChannel);
    ASSERT_NE(dialog.CurrentFrame()->GetSensor(), nullptr);
    // The new channel needs another kind of sensor, so the object is replaced, but the zero value
    // of 7 is carried over to it.
    EXPECT_FALSE(dialog.CurrentFrame()->GetSensor()->IsPinSensor());
    EXPECT_EQ(dialog.CurrentFrame()->GetSensor()->GetInfo().GetZeroValue(), 7.0);
    EXPECT_EQ(dialog.EditInputChannel->text(), QStringLiteral("Wheel Offset"));
}

} // namespace

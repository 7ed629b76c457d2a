#include "tests/online/zero_sensor_support.h"

#include "calibration/pin_helpers.h"
#include "device/device_pin.h"
#include "online/comms_zero_sensor.h"
#include "online/gexnet_zero_sensor.h"
#include "online/zero_sensor_mgr.h"
#include "tests/support/scripted_prompts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace zerotest;

class ZeroSensors : public ::testing::Test {
protected:
    // A manager over the configuration holding one group of these entries.
    CZeroSensorGroup& Group(const std::vector<CZeroSensorInfo>& infos)
    {
        CZeroSensorInfoGroup persisted("Front");
        persisted.GetInfos() = infos;
        manager.GetGroups().push_back(std::make_unique<CZeroSensorGroup>(&manager, persisted));
        return *manager.GetGroups().back();
    }
    CZeroSensor& Sensor(std::int16_t channel, std::uint32_t method, double zero)
    {
        CZeroSensorGroup& group = Group({CZeroSensorInfo(channel, method, zero)});
        EXPECT_EQ(group.GetSensors().size(), 1u);
        return *group.GetSensors().front();
    }
    // Hands the sensor its reading.
    bool Refresh(CZeroSensor& sensor, std::string* text = nullptr)
    {
        std::string shown;
        const bool ok = sensor.GetValueText(live.Tables(), shown);
        if (text)
            *text = shown;
        return ok;
    }

    ZeroConfig config;
    CZeroSensorMgr manager {&config.Document};
    LiveValues live;
};

TEST_F(ZeroSensors, InputMethodMovesTheInputsSoTheReadingGivesTheZeroValue)
{
    CZeroSensor& sensor = Sensor(kPinChannel, CZeroSensor::kInputMethod, 0.0);
    ASSERT_TRUE(sensor.IsPinSensor());
    live.Raw[119] = 300;
    std::string text;
    ASSERT_TRUE(Refresh(sensor, &text));
    EXPECT_EQ(text, "200");
    EXPECT_EQ(sensor.GetRawValue(), 300);
    EXPECT_TRUE(sensor.Zero());
    EXPECT_EQ(config.Inputs(), (std::vector<std::int32_t> {300, 1100}));
    EXPECT_EQ(config.Outputs(), (std::vector<std::int32_t> {0, 800}));
    double value = -1;
    ASSERT_TRUE(CalibratePinValue(config.Pin(), 300, value));
    EXPECT_EQ(value, 0.0);
}

TEST_F(ZeroSensors, OutputMethodMovesOnlyTheOutputs)
{
    CZeroSensor& sensor = Sensor(kPinChannel, CZeroSensor::kOutputMethod, 50.0);
    config.SetTable({100, 900}, {0, 800});
    live.Raw[119] = 300;
    std::string text;
    ASSERT_TRUE(Refresh(sensor, &text));
    EXPECT_EQ(text, "200");
    EXPECT_TRUE(sensor.Zero());
    EXPECT_EQ(config.Inputs(), (std::vector<std::int32_t> {100, 900}));
    EXPECT_EQ(config.Outputs(), (std::vector<std::int32_t> {-150, 650}));
}

TEST_F(ZeroSensors, ATableThatCannotBeZeroedIsPutBackAndWarnedAboutOnce)
{
    struct Case {
        const char* What;
        std::uint32_t Method;
        std::vector<std::int32_t> Inputs;
        std::vector<std::int32_t> Outputs;
        std::int32_t Raw;
        double Zero;
    };
    const Case cases[] = {
        {"equal inputs, input method", CZeroSensor::kInputMethod, {100, 100, 900}, {0, 400, 800}, 300, 0.0},
        {"equal inputs, output method", CZeroSensor::kOutputMethod, {100, 100, 900}, {0, 400, 800}, 300, 50.0},
        {"inputs past 32 bits", CZeroSensor::kInputMethod, {100, 2147483000}, {0, 800}, 2000, 0.0},
        {"outputs past 32 bits", CZeroSensor::kOutputMethod, {0, 1000}, {0, 2147483000}, 0, 100000.0},
        {"zero value outside the table", CZeroSensor::kInputMethod, {100, 900}, {0, 800}, 300, 5000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ZeroConfig fresh;
        CZeroSensorMgr own(&fresh.Document);
        CZeroSensorInfoGroup persisted("G");
        persisted.GetInfos().emplace_back(kPinChannel, c.Method, c.Zero);
        own.GetGroups().push_back(std::make_unique<CZeroSensorGroup>(&own, persisted));
        CZeroSensor& sensor = *own.GetGroups()[0]->GetSensors().at(0);
        fresh.SetTable(c.Inputs, c.Outputs);
        LiveValues values;
        values.Raw[119] = c.Raw;
        std::string text;
        sensor.GetValueText(values.Tables(), text);

        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        EXPECT_FALSE(sensor.Zero());
        EXPECT_EQ(fresh.Inputs(), c.Inputs);
        EXPECT_EQ(fresh.Outputs(), c.Outputs);
        ASSERT_EQ(prompts.Asked().size(), 1u);
        EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Zero Sensors"));
        EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONWARNING);
        EXPECT_TRUE(prompts.Last().Text.startsWith(
            QStringLiteral("The calibration for the channel 'Oil Pressure' cannot be zeroed.\n\nCheck the calibration "
                           "table and ensure that an Output value of ")))
            << prompts.Last().Text.toStdString();
    }
}

TEST_F(ZeroSensors, InputMethodLeavesTheOutputColumnOfTheKeptChannels)
{
    // Inputs 0 and 3 to outputs 0 and 10: the zero value 5 lies at input 1.5,
    // which rounds to 2, so the outputs take the remaining -2 where allowed.
    for (const std::int16_t channel : {std::int16_t {40}, std::int16_t {15}, std::int16_t {16}, std::int16_t {28}}) {
        SCOPED_TRACE(channel);
        ZeroConfig fresh;
        fresh.SetPinChannel(channel);
        fresh.SetTable({0, 3}, {0, 10});
        CZeroSensorMgr own(&fresh.Document);
        CZeroSensorInfoGroup persisted("G");
        persisted.GetInfos().emplace_back(channel, CZeroSensor::kInputMethod, 5.0);
        own.GetGroups().push_back(std::make_unique<CZeroSensorGroup>(&own, persisted));
        CZeroSensor& sensor = *own.GetGroups()[0]->GetSensors().at(0);
        LiveValues values;
        values.Raw[119] = 2;
        std::string text;
        ASSERT_TRUE(sensor.GetValueText(values.Tables(), text));
        EXPECT_EQ(sensor.CanZeroOutput(), channel == 40);
        EXPECT_TRUE(sensor.Zero());
        EXPECT_EQ(fresh.Inputs(), (std::vector<std::int32_t> {0, 3}));
        if (channel == 40)
            EXPECT_EQ(fresh.Outputs(), (std::vector<std::int32_t> {-2, 8}));
        else
            EXPECT_EQ(fresh.Outputs(), (std::vector<std::int32_t> {0, 10}));
    }
}

TEST_F(ZeroSensors, APinReadsAtItsDeviceIndexTimesFiftySevenPlusItsPinNumber)
{
    CZeroSensor& sensor = Sensor(kPinChannel, CZeroSensor::kInputMethod, 0.0);
    EXPECT_EQ(sensor.GetValueIndex(), 119);
    std::string text = "untouched";
    live.Raw.resize(119);
    EXPECT_FALSE(sensor.GetValueText(live.Tables(), text));
    EXPECT_EQ(text, "untouched");
    EXPECT_FALSE(sensor.HasReading());
    live.Raw.resize(120);
    live.Raw[119] = 500;
    EXPECT_TRUE(Refresh(sensor, &text));
    EXPECT_EQ(text, "400");
    // Raw readings only: the channel values do not stand in for them.
    const LiveValueTables valuesOnly {LiveValueTable {live.Values.data(), 1000, LiveValueTable::ChannelValues},
                                      LiveValueTable {live.Values.data(), 1000, LiveValueTable::ChannelValues}};
    EXPECT_FALSE(sensor.GetValueText(valuesOnly, text));
}

TEST_F(ZeroSensors, ZeroBeforeTheFirstRefreshChangesNothing)
{
    CZeroSensor& pin = Sensor(kPinChannel, CZeroSensor::kInputMethod, 0.0);
    CZeroSensor& comms = Sensor(kCommsChannel, CZeroSensor::kInputMethod, 25.0);
    EXPECT_FALSE(pin.Zero());
    EXPECT_TRUE(comms.Zero());
    EXPECT_EQ(config.Inputs(), (std::vector<std::int32_t> {100, 900}));
    EXPECT_EQ(config.CommsOffset(), 10);
}

TEST_F(ZeroSensors, CommsZeroingSetsTheReceiveOffsetAgainstTheOneFound)
{
    CZeroSensor& sensor = Sensor(kCommsChannel, CZeroSensor::kInputMethod, 25.0);
    ASSERT_NE(dynamic_cast<CCommsZeroSensor*>(&sensor), nullptr);
    EXPECT_FALSE(sensor.IsPinSensor());
    EXPECT_FALSE(sensor.CanZeroOutput());
    EXPECT_EQ(sensor.GetValueIndex(), static_cast<std::int32_t>(kCommsSlot));
    EXPECT_EQ(sensor.GetChannelName(), "Wheel Offset");
    live.Values[kCommsSlot] = 40;
    std::string text;
    ASSERT_TRUE(Refresh(sensor, &text));
    EXPECT_EQ(text, "40");
    EXPECT_TRUE(sensor.Zero());
    EXPECT_EQ(config.CommsOffset(), -5);
    ASSERT_TRUE(Refresh(sensor, &text));
    EXPECT_EQ(text, "25");
    EXPECT_TRUE(sensor.Zero());
    EXPECT_EQ(config.CommsOffset(), -5);

    // The adjustment is truncated toward zero.
    for (const auto& [zero, offset] : {std::pair {12.9, 12}, std::pair {-12.9, -12}}) {
        SCOPED_TRACE(zero);
        ZeroConfig fresh;
        fresh.SetCommsOffset(0);
        CZeroSensorMgr own(&fresh.Document);
        CZeroSensorInfoGroup persisted("G");
        persisted.GetInfos().emplace_back(kCommsChannel, 0u, zero);
        own.GetGroups().push_back(std::make_unique<CZeroSensorGroup>(&own, persisted));
        CZeroSensor& comms = *own.GetGroups()[0]->GetSensors().at(0);
        LiveValues values;
        ASSERT_TRUE(comms.GetValueText(values.Tables(), text));
        EXPECT_TRUE(comms.Zero());
        EXPECT_EQ(fresh.CommsOffset(), offset);
    }
}

TEST_F(ZeroSensors, ACommsOffsetPastSixteenBitsIsRefusedAndKept)
{
    config.SetCommsOffset(32000);
    CZeroSensor& sensor = Sensor(kCommsChannel, CZeroSensor::kInputMethod, 1000.0);
    live.Values[kCommsSlot] = 0;
    std::string text;
    ASSERT_TRUE(Refresh(sensor, &text));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    EXPECT_FALSE(sensor.Zero());
    EXPECT_EQ(config.CommsOffset(), 32000);
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Zero Sensors"));
    EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("'Wheel Offset'")));
    ASSERT_TRUE(Refresh(sensor, &text));
    EXPECT_EQ(text, "0");
}

TEST_F(ZeroSensors, EntriesWithoutPinOrSlotGetNoSensorAndAreNotSaved)
{
    CZeroSensorGroup& group = Group({CZeroSensorInfo(0, 0, 1.0), CZeroSensorInfo(kPinChannel, 1, 2.0),
                                     CZeroSensorInfo(kUnusedChannel, 0, 3.0), CZeroSensorInfo(777, 0, 4.0),
                                     CZeroSensorInfo(kCommsChannel, 0, 5.0)});
    ASSERT_EQ(group.GetSensors().size(), 2u);
    EXPECT_TRUE(group.GetSensors()[0]->IsPinSensor());
    EXPECT_FALSE(group.GetSensors()[1]->IsPinSensor());
    std::set<std::int16_t> ids;
    EXPECT_TRUE(group.CollectChannelIds(ids));
    EXPECT_EQ(ids, (std::set<std::int16_t> {kPinChannel, kCommsChannel}));

    CZeroSensorPersistenceMgr saved;
    ASSERT_TRUE(manager.Save(saved));
    ASSERT_EQ(saved.GetGroups().size(), 1u);
    EXPECT_EQ(saved.GetGroups()[0]->GetName(), "Front");
    EXPECT_EQ(saved.GetGroups()[0]->GetInfos(),
              (std::vector<CZeroSensorInfo> {CZeroSensorInfo(kPinChannel, 1, 2.0), CZeroSensorInfo(kCommsChannel, 0, 5.0)}));
}

TEST_F(ZeroSensors, LoadThenSaveGivesBackTheGroupsAndNamesMatchInAnyCase)
{
    CZeroSensorPersistenceMgr persisted;
    auto first = std::make_unique<CZeroSensorInfoGroup>("Default");
    first->GetInfos().emplace_back(kPinChannel, 1u, 2.5);
    first->GetInfos().emplace_back(kCommsChannel, 0u, -3.0);
    persisted.GetGroups().push_back(std::move(first));
    auto second = std::make_unique<CZeroSensorInfoGroup>("Rear");
    second->GetInfos().emplace_back(kCommsChannel, 7u, 0.0);
    persisted.GetGroups().push_back(std::move(second));
    persisted.GetGroups().push_back(std::make_unique<CZeroSensorInfoGroup>("Empty"));

    ASSERT_TRUE(manager.Load(persisted));
    ASSERT_EQ(manager.GetGroups().size(), 3u);
    CZeroSensorPersistenceMgr saved;
    saved.GetGroups().push_back(std::make_unique<CZeroSensorInfoGroup>("replaced"));
    ASSERT_TRUE(manager.Save(saved));
    EXPECT_TRUE(saved == persisted);

    EXPECT_EQ(manager.FindGroupByName("default"), manager.GetGroups()[0].get());
    EXPECT_EQ(manager.FindGroupByName("REAR"), manager.GetGroups()[1].get());
    EXPECT_EQ(manager.FindGroupByName("Rear "), nullptr);
    manager.RemoveGroup(manager.GetGroups()[0].get());
    EXPECT_EQ(manager.FindGroupByName("Default"), nullptr);
    ASSERT_TRUE(manager.Save(saved));
    EXPECT_EQ(saved.GetGroups().size(), 2u);
    manager.ClearGroups();
    EXPECT_FALSE(manager.Save(saved));
    EXPECT_TRUE(saved.GetGroups().empty());
}

TEST_F(ZeroSensors, TextsFollowTheMethodAndTheCalibration)
{
    CZeroSensorGroup& group = Group({CZeroSensorInfo(kPinChannel, 0, 2.0), CZeroSensorInfo(kPinChannel, 1, 0),
                                     CZeroSensorInfo(kPinChannel, 7, 0)});
    EXPECT_EQ(group.GetSensors()[0]->GetMethodText(), "Input");
    EXPECT_EQ(group.GetSensors()[0]->GetZeroValueText(), "2");
    EXPECT_EQ(group.GetSensors()[1]->GetMethodText(), "Output");
    EXPECT_EQ(group.GetSensors()[2]->GetMethodText(), "N/A");
    EXPECT_EQ(group.GetSensors()[0]->GetChannelName(), "Oil Pressure");
    // Without a calibration the pin sensor shows nothing it could zero.
    config.Pin()->SetCalibration(nullptr);
    EXPECT_FALSE(group.GetSensors()[0]->IsCalibrated());
    EXPECT_EQ(group.GetSensors()[0]->GetMethodText(), "N/A");
    EXPECT_EQ(group.GetSensors()[0]->GetZeroValueText(), "N/A");
}

TEST_F(ZeroSensors, ClonesKeepTheReadingAndCompareEqual)
{
    CZeroSensorGroup& group = Group({CZeroSensorInfo(kPinChannel, 0, 0), CZeroSensorInfo(kCommsChannel, 0, 0)});
    live.Raw[119] = 300;
    live.Values[kCommsSlot] = 40;
    for (const std::unique_ptr<CZeroSensor>& sensor : group.GetSensors()) {
        ASSERT_TRUE(Refresh(*sensor));
        std::unique_ptr<CZeroSensor> copy = sensor->Clone(&group);
        EXPECT_EQ(copy->GetGroup(), &group);
        EXPECT_TRUE(copy->IsEqual(*sensor));
        EXPECT_EQ(copy->GetRawValue(), sensor->GetRawValue());
        EXPECT_EQ(copy->GetValueIndex(), sensor->GetValueIndex());
        copy->GetInfo().SetZeroValue(1.0);
        EXPECT_FALSE(copy->IsEqual(*sensor));
    }
    EXPECT_FALSE(group.GetSensors()[0]->IsEqual(*group.GetSensors()[1]));

    CZeroSensor* old = group.GetSensors()[0].get();
    std::unique_ptr<CZeroSensor> released = group.ReplaceSensor(old, old->Clone(nullptr));
    EXPECT_EQ(released.get(), old);
    EXPECT_EQ(group.GetSensors()[0]->GetGroup(), &group);
    group.RemoveSensor(group.GetSensors()[1].get());
    EXPECT_EQ(group.GetSensors().size(), 1u);
}

} // namespace

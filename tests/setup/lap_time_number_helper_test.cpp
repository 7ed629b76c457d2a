#include "setup/calculations/lap_time_number_helper.h"

#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_t.h"
#include "config/tree/calc_sections.h"
#include "details/details_collection.h"
#include "details/event_details.h"
#include "device/device_pin.h"
#include "foundation/missing_wiring.h"
#include "foundation/named_directories.h"
#include "device/input_pin.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/singleton.h"
#include "setup/conditions/condition_panels.h"
#include "setup/conditions/condition_scroll_box.h"
#include "tests/channels/channel_test_support.h"
#include "tests/device/kvr_device_test_support.h"
#include "tests/support/scoped_named_directories.h"
#include "tests/support/scripted_prompts.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::int16_t kBeacon = lap_settings::kBeaconChannel;

// A KVR document with the lap channels listed: 110 Beacon, 6022 Lap Time and
// 7243 Lap Speed in tenths.
class LapHelper : public ::testing::Test {
protected:
    LapHelper()
    {
        ChannelList& list = *m_defaults.GetChannelList();
        list.AddChannel(chantest::Entry(kBeacon, "Beacon"));
        list.AddChannel(chantest::Entry(6022, "Lap Time"));
        CHANNEL_LIST_ENTRY speed = chantest::Entry(7243, "Lap Speed");
        speed.DataType = 4;
        speed.DecimalExponent = -1;
        list.AddChannel(speed);
        Document.SetChannelListFiler(new CChannelListFiler(&m_defaults), true);
        Document.GetChannelListFiler()->ResetToParent();
        // An expander below the main unit brings the input pins.
        IQuarnDevice* root = Document.GetRootDevice();
        CQuarnDevicesFactory<Dev_WFT>& factory = *CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance();
        m_expander = factory.CreateSlaveDevice(4, root);
        InterfaceOf<ISlaveDevicesMgr>(root)->AddSlave(m_expander);
    }

    std::uint8_t* Block()
    {
        std::uint8_t* block = nullptr;
        Document.WriteImage().Edit([&](std::span<std::uint8_t> written) { GetLapTimeNumberSettings(written, block); });
        return block;
    }

    // The first input pin of the root device that the predicate picks, made
    // to produce the channel.
    template <class Pick>
    IInputPin* FeedFromPin(std::int16_t channel, Pick pick)
    {
        for (IInputPin* pin : kvrdevtest::InputPinsOf(*m_expander)) {
            if (pick(*pin)) {
                pin->SetChannelId(channel);
                return pin;
            }
        }
        std::string types;
        for (IInputPin* pin : kvrdevtest::InputPinsOf(*m_expander))
            types += std::to_string(pin->GetInputType()) + (pin->IsSpeed() ? "s " : " ");
        ADD_FAILURE() << "no such input pin among " << types;
        return nullptr;
    }

    // CAN template 0 receives the channel in its first item.
    void ReceiveOnCan(std::int16_t channel)
    {
        constexpr std::int64_t kCan0 = 52860;
        Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
            std::uint8_t* image = written.data();
            const std::int16_t count = 1;
            std::memcpy(image + kCan0 + 7688, &count, 2);
            std::memcpy(image + kCan0 + 2, &channel, 2);
        });
    }

    struct QuietFilers {
        QuietFilers() { SetFilerQuietMode([] { return true; }, [](const QString&) {}); }
    } m_quiet;
    kvrdevtest::CKvrDeviceEnvironment m_environment;
    CChannelListFiler m_defaults {nullptr};
    CDeviceConfigT<Dev_WFT> Document;
    IQuarnDevice* m_expander = nullptr; // owned by the document's tree
};

const QString kTitle = QStringLiteral("Lap Time and Number Setup");

TEST(LapSettings, StoredRecordsReadAsTheirBeaconType)
{
    struct Case {
        std::int16_t Source, Id, PointGenerator;
        int Type, ModeItem, BeaconId;
        bool PushButton;
    };
    const Case cases[] = {
        {0, 0, 0, kBeaconSwitchedOutput, 0, 0, false},
        {3, 0, 0, kBeaconButton, 0, 0, false},
        {0, 10005, 0, kBeaconWn2, lap_settings::kAdvancedModeItem, 5, false},
        {0, 1705, 0, kBeaconWn2, 0, 5, false}, // mode 17 is not listed
        {1, 1405, 0, kBeaconWn2, 14, 5, false},
        {2, 1, 110, kBeaconGps, 0, 0, true},
        {2, 1, 0, kBeaconGps, 0, 0, false},
        {0, 42, 0, kBeaconWnxSplits, 0, 42, false},
        {3, 42, 0, kBeaconWnxSplits, 0, 42, false}, // an ID wins over the button
    };
    for (const Case& c : cases) {
        LAP_TIME_NUMBER_SETTINGS settings{};
        settings.BeaconSource = c.Source;
        settings.BeaconId = c.Id;
        settings.GpsPointGeneratorInput.ID = c.PointGenerator;
        const lap_settings::StoredBeacon beacon = lap_settings::ReadBeaconType(settings);
        SCOPED_TRACE(testing::Message() << "source " << c.Source << " id " << c.Id);
        EXPECT_EQ(beacon.Type, c.Type);
        EXPECT_EQ(beacon.ModeItem, c.ModeItem);
        EXPECT_EQ(beacon.Id, c.BeaconId);
        EXPECT_EQ(beacon.PushButtonTrigger, c.PushButton);
    }
    EXPECT_STREQ(lap_settings::BeaconTypeText(kBeaconSwitchedOutput), "Switched Output Beacon / WNX");
    EXPECT_STREQ(lap_settings::BeaconTypeText(kBeaconWn2), "WN2 (on CAN) ");
    EXPECT_STREQ(lap_settings::Wn2ModeText(lap_settings::kAdvancedModeItem), "100 (Advanced)");
    EXPECT_EQ(lap_settings::Wn2ModeOfItem(lap_settings::kAdvancedModeItem), 100);
}

TEST(LapSettings, StoredIgnoreTimesShowWithinEachTypesFloor)
{
    struct Case {
        std::int16_t Stored;
        int Type;
        std::int16_t Shown;
    };
    const Case cases[] = {
        {0, kBeaconButton, 1},   {-3, kBeaconButton, 1},  {3, kBeaconButton, 3},
        {0, kBeaconWn2, 0},      {-1, kBeaconWn2, -1},    {0, kBeaconGps, 5},
        {0, kBeaconSwitchedOutput, 5}, {2, kBeaconWnxSplits, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lap_settings::ShownIgnoreTime(c.Stored, c.Type), c.Shown) << c.Stored << " type " << c.Type;
}

TEST_F(LapHelper, WorksOnACopyThatOnlyCommitWritesAndHoldsOneIdentLevel)
{
    Block()[0] = 0xA5;
    Block()[731] = 0x5A;
    const std::int32_t levels = Document.GetIdentLevel();
    {
        CLapTimeNumberHelper helper(&Document, kTitle);
        EXPECT_EQ(Document.GetIdentLevel(), levels + 1);
        EXPECT_EQ(helper.Settings.Reserved0[0], 0xA5);
        helper.Settings.IgnoreTime = 9;
        helper.Settings.LapCounters[1].Preset = -7;
        std::int16_t stored = 0;
        std::memcpy(&stored, Block() + 6, 2);
        EXPECT_EQ(stored, 0) << "the image changes only on Commit";
        helper.Commit();
        std::memcpy(&stored, Block() + 6, 2);
        EXPECT_EQ(stored, 9);
        std::memcpy(&stored, Block() + 332 + 176, 2);
        EXPECT_EQ(stored, -7);
        EXPECT_EQ(Block()[731], 0x5A);
        helper.AddGeneratedChannel(6022);
        EXPECT_TRUE(helper.IsChannelGenerated(6022));
    }
    EXPECT_EQ(Document.GetIdentLevel(), 0);
    CLapTimeNumberHelper after(&Document, kTitle);
    EXPECT_FALSE(after.IsChannelGenerated(6022)) << "the level's additions go with the helper";
}

TEST_F(LapHelper, NamesChannelsAndSetsTheLapSpeedDecimals)
{
    CLapTimeNumberHelper helper(&Document, kTitle);
    EXPECT_EQ(helper.GetChannelName(6022), "Lap Time");
    EXPECT_EQ(helper.GetChannelName(0), "");
    EXPECT_EQ(helper.GetChannelName(-4), "");
    EXPECT_EQ(helper.GetChannelName(999), "Channel Not Found");
    helper.SetPointGeneratorChannel(kBeacon);
    EXPECT_TRUE(helper.IsPushButtonTrigger());
    EXPECT_EQ(helper.GetPointGeneratorChannelName(), "Beacon");
    helper.ClearPointGeneratorChannel();
    EXPECT_FALSE(helper.IsPushButtonTrigger());

    helper.Settings.LapSpeedOutput.ID = 7243;
    helper.UpdateLapSpeedDecimals();
    EXPECT_EQ(helper.Settings.LapSpeedDecimals, 1);
    helper.Settings.LapSpeedOutput.ID = 999;
    helper.UpdateLapSpeedDecimals();
    EXPECT_EQ(helper.Settings.LapSpeedDecimals, 0);
}

TEST_F(LapHelper, ClearsConditionsGpsFieldsAndSpotsClashingCounters)
{
    CLapTimeNumberHelper helper(&Document, kTitle);
    helper.Settings.ResetConditions[2].Channel = 5;
    helper.Settings.ResetConditionCount = 3;
    helper.Settings.LapCounters[1].PresetConditions[5].Value = 8;
    helper.Settings.LapCounters[1].PresetConditionCount = 6;
    helper.Settings.LapCounters[0].PresetConditionCount = 2;
    helper.ClearResetConditions();
    helper.ClearPresetConditions(1);
    EXPECT_EQ(helper.Settings.ResetConditions[2].Channel, 0);
    EXPECT_EQ(helper.Settings.ResetConditionCount, 0);
    EXPECT_EQ(helper.Settings.LapCounters[1].PresetConditions[5].Value, 0);
    EXPECT_EQ(helper.Settings.LapCounters[1].PresetConditionCount, 0);
    EXPECT_EQ(helper.Settings.LapCounters[0].PresetConditionCount, 2) << "the other counter keeps its own";

    helper.Settings.GpsDetectionRadius = 40;
    helper.Settings.GpsRadiusUnits = 6;
    helper.Settings.GpsBeaconOutput = CHANX{110, 3};
    helper.Settings.GpsPointGeneratorInput = CHANX{110, -2};
    helper.ResetGpsSettings();
    EXPECT_EQ(helper.Settings.GpsDetectionRadius, 5);
    EXPECT_EQ(helper.Settings.GpsRadiusUnits, 0);
    EXPECT_EQ(helper.Settings.GpsBeaconOutput, CHANX{});
    EXPECT_EQ(helper.Settings.GpsPointGeneratorInput, CHANX{});

    struct Case {
        std::int16_t First, Second;
        bool Clash;
    };
    for (const Case c : {Case{0, 0, false}, Case{-1, -1, false}, Case{7050, 7050, true}, Case{7050, 7335, false}}) {
        helper.Settings.LapCounters[0].Output.ID = c.First;
        helper.Settings.LapCounters[1].Output.ID = c.Second;
        EXPECT_EQ(helper.LapCounterOutputsClash(), c.Clash) << c.First << " " << c.Second;
    }
}

TEST_F(LapHelper, DefaultOutputChannelIsTakenUnlessGeneratedElsewhere)
{
    CLapTimeNumberHelper helper(&Document, kTitle);
    std::int16_t channel = 0;
    EXPECT_TRUE(helper.ApplyDefaultOutputChannel("Lap Time", 6022, channel));
    EXPECT_EQ(channel, 6022);

    channel = 321;
    EXPECT_TRUE(helper.ApplyDefaultOutputChannel("Lap Time", 6022, channel));
    EXPECT_EQ(channel, 321) << "a chosen channel stays";

    helper.AddGeneratedChannel(6022);
    channel = 0;
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    EXPECT_TRUE(helper.ApplyDefaultOutputChannel("Lap Time", 6022, channel));
    EXPECT_EQ(channel, 0);
    EXPECT_EQ(prompts.Last().Text.toStdString(),
              "The default channel for the Lap Time Output is \"Lap Time\".This channel is already being generated."
              "\n\nYou will need to manually select a different channel for this Output.");
    EXPECT_EQ(prompts.Last().Caption, kTitle);
}

TEST_F(LapHelper, DefaultOutputWarningNamesTheGenerator)
{
    ReceiveOnCan(6022);
    CLapTimeNumberHelper helper(&Document, kTitle);
    std::string generator;
    EXPECT_FALSE(helper.GetChannelGenerator(7243, generator));
    EXPECT_EQ(generator, "");
    ASSERT_TRUE(helper.GetChannelGenerator(6022, generator));
    EXPECT_NE(generator.find("CAN"), std::string::npos) << generator;
    std::int16_t channel = 0;
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    helper.ApplyDefaultOutputChannel("Lap Time", 6022, channel);
    EXPECT_EQ(channel, 0);
    EXPECT_EQ(prompts.Last().Text.toStdString(),
              "The default channel for the Lap Time Output is \"Lap Time\".This channel is already being generated by"
              "\n\n\"" + generator + "\".\n\nYou will need to manually select a different channel for this Output.");
}

TEST_F(LapHelper, BeaconTypeSelectorCarriesEachTypesNumber)
{
    QComboBox selector;
    EXPECT_FALSE(CLapTimeNumberHelper::IsBeaconType(selector, kBeaconSwitchedOutput));
    CLapTimeNumberHelper::SelectBeaconType(selector, kBeaconGps);
    EXPECT_EQ(selector.count(), 0);
    selector.addItem(QStringLiteral("stale"));
    CLapTimeNumberHelper::FillBeaconTypes(selector);
    ASSERT_EQ(selector.count(), 5);
    EXPECT_EQ(selector.currentIndex(), 0);
    EXPECT_EQ(selector.itemText(2), QStringLiteral("WN2 (on CAN) "));
    EXPECT_EQ(selector.itemText(4), QStringLiteral("Button / Internally Generated"));
    CLapTimeNumberHelper::SelectBeaconType(selector, kBeaconGps);
    EXPECT_EQ(CLapTimeNumberHelper::GetBeaconType(selector), kBeaconGps);
    EXPECT_TRUE(CLapTimeNumberHelper::IsBeaconType(selector, kBeaconGps));
    CLapTimeNumberHelper::SelectBeaconType(selector, kBeaconNone);
    EXPECT_EQ(selector.currentIndex(), 3) << "no type leaves the choice";
    EXPECT_FALSE(CLapTimeNumberHelper::IsBeaconType(selector, kBeaconNone));
}

// The beacon check as the window's OK runs it.
class BeaconCheck : public LapHelper {
protected:
    BeaconCheck()
    {
        CLapTimeNumberHelper::FillBeaconTypes(Selector);
        // Parentless radio buttons would not let go of their check.
        Coordinate.setAutoExclusive(false);
        PushButton.setAutoExclusive(false);
        Coordinate.setChecked(true);
    }

    bool Check(int type)
    {
        CLapTimeNumberHelper::SelectBeaconType(Selector, type);
        CLapTimeNumberHelper helper(&Document, kTitle);
        // The pin's channel reaches the image only when the inputs are
        // built; the open level stands for that here.
        if (PinFeedsBeacon)
            helper.AddGeneratedChannel(kBeacon);
        return helper.CheckBeaconChannel(&Selector, &Coordinate, &PushButton);
    }

    void FeedFromDigitalPin()
    {
        FeedFromPin(kBeacon, [](const IInputPin& pin) { return pin.IsDigital(); });
        PinFeedsBeacon = true;
    }

    bool PinFeedsBeacon = false;
    QComboBox Selector;
    QRadioButton Coordinate;
    QRadioButton PushButton;
};

TEST_F(BeaconCheck, GpsCoordinatesWithADigitalPinReportTwoSources)
{
    FeedFromDigitalPin();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    EXPECT_TRUE(Check(kBeaconGps));
    ASSERT_EQ(prompts.Asked().size(), 1U);
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Multiple Beacon Channels Sources"));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(prompts.Last().Text.toStdString(),
              "The beacon type is currently set to GPS (Coordinate Trigger) which generates the Beacon channel."
              "Currently the Beacon channel is also being generated by an incorrect Digital Input pin.\n\n"
              "The Beacon channel must be deleted from the incorrect Input section.");
}

TEST_F(BeaconCheck, Wn2FromADigitalPinNamesItTwiceAndCancelStopsTheOk)
{
    FeedFromDigitalPin();
    const std::string text =
        "The beacon type is currently set to WN2. WN2 Beacon channels must be generated bya CAN input. Currently "
        "the Beacon channel is being generated by a Digital Input, which is incorrect for this type of beacon.\n\n"
        "The Beacon channel must be deleted from the Digital Input section, then theWN2 template should be loaded "
        "into the CAN Communications setup.";
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        EXPECT_TRUE(Check(kBeaconWn2));
        EXPECT_EQ(prompts.Last().Text.toStdString(), text);
        EXPECT_EQ(prompts.Last().Caption, kTitle);
        EXPECT_EQ(prompts.Last().Flags, MB_OKCANCEL | MB_ICONWARNING);
    }
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDCANCEL);
    EXPECT_FALSE(Check(kBeaconWn2));
}

TEST_F(BeaconCheck, MatchingSourcesAndTheGpsTriggerAloneSayNothing)
{
    kvrtest::ScriptedPrompts prompts;
    EXPECT_TRUE(Check(kBeaconGps)) << "the coordinate trigger makes the channel itself";
    FeedFromDigitalPin();
    EXPECT_TRUE(Check(kBeaconSwitchedOutput));
    EXPECT_TRUE(Check(kBeaconWnxSplits));
    EXPECT_TRUE(prompts.Asked().empty());
}

TEST_F(BeaconCheck, Wn2ReceivedOnCanSaysNothing)
{
    ReceiveOnCan(kBeacon);
    kvrtest::ScriptedPrompts prompts;
    EXPECT_TRUE(Check(kBeaconWn2));
    EXPECT_TRUE(prompts.Asked().empty());
}

TEST_F(BeaconCheck, AMissingBeaconChannelIsNamedByTheType)
{
    struct Case {
        int Type;
        bool PushButton;
        std::string Name, Remedy;
    };
    const std::string digital = "A Digital Input should be configured to generate the Beacon channel.";
    const Case cases[] = {
        {kBeaconButton, false, "Button / Internally Generated", digital},
        {kBeaconWnxSplits, false, "WNX with Splits", digital},
        {kBeaconGps, true, "GPS", digital},
        {kBeaconWn2, false, "WN2", "The WN2 template should be loaded into the CAN Communications setup."},
    };
    for (const Case& c : cases) {
        PushButton.setChecked(c.PushButton);
        Coordinate.setChecked(!c.PushButton);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        EXPECT_TRUE(Check(c.Type));
        EXPECT_EQ(prompts.Last().Text.toStdString(),
                  "Functions have been configured that require a " + c.Name +
                      " Beacon channel.This channel is not being generated.\n\n" + c.Remedy);
        EXPECT_EQ(prompts.Last().Caption, kTitle);
    }
    CLapTimeNumberHelper helper(&Document, kTitle);
    EXPECT_FALSE(helper.CheckBeaconChannel(&Selector, nullptr, &PushButton));
}

TEST_F(LapHelper, RadiusUnitsKeepTheDistance)
{
    CLapTimeNumberHelper helper(&Document, kTitle);
    helper.Settings.GpsRadiusUnits = 2;
    QComboBox units;
    helper.FillDistanceUnits(units);
    EXPECT_EQ(units.itemText(0), QStringLiteral("millimetre (mm)"));
    EXPECT_EQ(units.currentText(), QStringLiteral("metre (m)"));
    const int count = units.count();
    helper.FillDistanceUnits(units);
    EXPECT_EQ(units.count(), count) << "a filled selector is left alone";

    QLineEdit radius(QStringLiteral("100"));
    int previous = units.currentIndex();
    units.setCurrentIndex(units.findText(QStringLiteral("foot (ft)")));
    CLapTimeNumberHelper::ConvertRadiusText(units, previous, 3, 0, radius);
    EXPECT_EQ(radius.text(), QStringLiteral("328"));
    EXPECT_EQ(previous, units.currentIndex());

    radius.setText(QStringLiteral("far"));
    units.setCurrentIndex(0);
    CLapTimeNumberHelper::ConvertRadiusText(units, previous, 3, 0, radius);
    EXPECT_EQ(radius.text(), QStringLiteral("far"));
}

TEST_F(LapHelper, ASectionOfFfBytesReadsAndCommitsUnchanged)
{
    std::memset(Block(), 0xFF, sizeof(LAP_TIME_NUMBER_SETTINGS));
    const std::vector<std::uint8_t> before(Block(), Block() + sizeof(LAP_TIME_NUMBER_SETTINGS));
    CLapTimeNumberHelper helper(&Document, kTitle);
    const lap_settings::StoredBeacon beacon = lap_settings::ReadBeaconType(helper.Settings);
    EXPECT_EQ(beacon.Type, kBeaconWnxSplits);
    EXPECT_EQ(helper.GetChannelName(helper.Settings.LapTimeOutput.ID), "");
    EXPECT_FALSE(helper.LapCounterOutputsClash());
    QComboBox units;
    helper.FillDistanceUnits(units);
    EXPECT_EQ(units.currentIndex(), -1) << "unit -1 selects nothing";
    helper.Commit();
    EXPECT_EQ(std::vector<std::uint8_t>(Block(), Block() + sizeof(LAP_TIME_NUMBER_SETTINGS)), before);
}

TEST_F(LapHelper, ConditionPanelFillsItsPlaceholderWithTheComparisons)
{
    CLapTimeNumberHelper helper(&Document, kTitle);
    helper.Settings.ResetConditions[0].Channel = 6022;
    helper.Settings.ResetConditions[0].Operator = COMPARE_TRUE;
    QWidget owner;
    auto* placeholder = new QWidget(&owner);
    int changes = 0;
    TFormConditionPanel* panel =
        helper.CreateConditionPanel(3, placeholder, helper.Settings.ResetConditions, [&changes] { ++changes; }, &owner);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget(), placeholder);
    EXPECT_EQ(panel->Box->Capacity(), 3);
    EXPECT_EQ(panel->Box->CountComparisons(), 1);
    EXPECT_EQ(panel->AvailableLabel->text(), QStringLiteral("2 comparisons available"));
    panel->Box->RefreshAndNotify();
    EXPECT_EQ(changes, 1);
}

// Details windows over an open-circuit venue filed in a folder of its own:
// the details window makes the venue current when the test lets it, and the
// editor moves the first point and answers as scripted.
class FakeDetails : public IEventDetails {
public:
    FakeDetails() : m_previous(SetEventDetails(this))
    {
        m_rows.Set(VenueFilesDir, m_folder.path().toStdString());
        CVenueVect::DropInstance();
        Venue = new CVenue;
        Venue->Data->VenueType = 2;
        CVenueVect::Instance().Add(Venue);
        CVenueVect::Instance().MakeUniqueFileName(Venue);
        CVenueVect::Instance().SetCurrent(Venue);
    }
    ~FakeDetails() override
    {
        SetEventDetails(m_previous);
        CVenueVect::DropInstance();
    }

    bool EditVehicle(QWidget*, CVehicle&) override { return false; }
    bool EditVenue(QWidget*, CVenue&) override { return false; }
    void ShowDetails(QWidget*, int mask) override
    {
        DetailsMasks.push_back(mask);
        if (PickVenue)
            CVenueVect::Instance().SetCurrent(Venue);
    }
    bool EditGpsCoordinates(QWidget*, std::int16_t circuitType, CVenue& venue) override
    {
        EditedCircuit = circuitType;
        EXPECT_EQ(&venue, Venue);
        venue.Data->GpsPoints[0].Latitude = ++Edits;
        return EditorAnswer;
    }
    // The latitude the venue's file holds, 0 without a file.
    std::int32_t SavedLatitude() const
    {
        CVenue saved;
        return saved.Load(Venue->GetFileName()) ? saved.Data->GpsPoints[0].Latitude : 0;
    }

    CVenue* Venue; // the process-wide venues own it
    bool EditorAnswer = true;
    bool PickVenue = false;
    std::vector<int> DetailsMasks;
    int EditedCircuit = -1;
    int Edits = 0;

private:
    // Beneath the test's home, which goes with the test run, as the venues
    // folder is made again when the venues are next read.
    QTemporaryDir m_folder{QDir::home().filePath("venues-XXXXXX")};
    kvrtest::ScopedNamedDirectories m_rows;
    IEventDetails* m_previous;
};

TEST_F(LapHelper, GpsCoordinatesAreEditedInTheVenueAndSavedOnOk)
{
    CLapTimeNumberHelper helper(&Document, kTitle);
    {
        FakeDetails details;
        helper.EditGpsCoordinates(nullptr);
        EXPECT_EQ(details.EditedCircuit, 2);
        EXPECT_EQ(details.SavedLatitude(), 1);
        details.EditorAnswer = false;
        helper.EditGpsCoordinates(nullptr);
        EXPECT_EQ(details.SavedLatitude(), 1) << "a cancelled edit saves nothing";

        // No current venue: the request, then the details window, after
        // which the venue picked there is edited.
        CVenueVect::Instance().Current = nullptr;
        details.EditedCircuit = -1;
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        helper.EditGpsCoordinates(nullptr);
        EXPECT_EQ(prompts.Last().Text, QStringLiteral("Please select a venue to continue."));
        EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Lap Time and Number Setup"));
        EXPECT_EQ(details.DetailsMasks, std::vector<int>{2});
        EXPECT_EQ(details.EditedCircuit, -1) << "none picked, none edited";

        details.PickVenue = true;
        details.EditorAnswer = true;
        CVenueVect::Instance().Current = nullptr;
        prompts.Then(IDOK);
        helper.EditGpsCoordinates(nullptr);
        EXPECT_EQ(details.EditedCircuit, 2);
        EXPECT_EQ(details.SavedLatitude(), 3);
    }
    // Without the details windows wired: the venue request, then the wiring fault.
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    EXPECT_THROW(helper.EditGpsCoordinates(nullptr), EMissingWiring);
    ASSERT_EQ(prompts.Asked().size(), 1U);
}

} // namespace

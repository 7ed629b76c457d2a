/*
 * Runs ApplyDefaultPins on newly added devices and checks which input pins receive which
 * dictionary channels. The fixture opens an ident level on the document, and the channels handed
 * out are recorded there as added idents, which is what moves the next device on to the next pair.
 * Two pins are filled from the same position of two candidate lists, or not at all.
 */
#include "connections/default_pins.h"

#include "device/calibration.h"
#include "device/calibration_interfaces.h"
#include "device/device_pin.h"
#include "device/pins_manager.h"
#include "tests/connections/connections_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using conntest::KvrConfig;

constexpr std::int16_t kGex = 1;
constexpr std::int16_t kRqv2 = 0;
constexpr std::int16_t kJ444 = 4;

// Channels of the device's input pins, by pin index.
std::map<int, std::int16_t> AssignedChannels(IQuarnDevice* device)
{
    // Pins without a positive channel id are left out, so an empty map means that no input pin was
    // assigned.
    std::map<int, std::int16_t> channels;
    std::vector<IInputPin*> pins;
    InterfaceOf<IPinsManager>(device)->GetInputPins(pins);
    for (IInputPin* pin : pins) {
        if (pin->GetChannelId() > 0)
            channels[pin->GetIndex()] = pin->GetChannelId();
    }
    return channels;
}

class DefaultPinsTest : public ::testing::Test {
protected:
    DefaultPinsTest() : Config({7682, 7683, 7684, 7692, 7693, 7694, 7012, 270})
    {
        // Opened before a test adds devices, so that the idents it takes land in a level the
        // destructor can reset.
        Config.Document.BeginIdentChanges();
    }
    ~DefaultPinsTest() override { Config.Document.ResetIdentChanges(); }

    bool Added(std::int16_t id) const
    {
        // Levels are indexed from 0: with the fixture's one level open, GetIdentLevel() is 1 and
        // index 0 is read.
        return Config.Document.GetAddedIdents(Config.Document.GetIdentLevel() - 1).count(id) != 0;
    }

    KvrConfig Config;
};

TEST_F(DefaultPinsTest, FirstAndSecondGexGetTheFirstAndSecondPair)
{
    IQuarnDevice* first = Config.Add(kGex);
    ApplyDefaultPins(*first, Config.Document);
    EXPECT_EQ(AssignedChannels(first), (std::map<int, std::int16_t> {{26, 7682}, {31, 7692}}));

    auto* pins = InterfaceOf<IPinsManager>(first);
    const std::map<int, std::string> names {{26, "GEX Internal Battery Voltage"}, {31, "GEX Internal Temperature"}};
    for (const auto& [index, name] : names) {
        IInputPin* pin = pins->GetInputPinByIndex(static_cast<std::uint16_t>(index));
        EXPECT_EQ(pin->GetMethod(), 2) << index;
        ICalibration* calibration = pin->GetCalibration();
        ASSERT_NE(calibration, nullptr) << index;
        EXPECT_EQ(calibration->GetName(), name);
        EXPECT_TRUE(calibration->IsCustom());
        auto* table = InterfaceOf<ICalTableStyleCalibration>(calibration);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->GetRowCount(), 2);
    }
    EXPECT_EQ(InterfaceOf<ICalTableStyleCalibration>(pins->GetInputPinByIndex(26)->GetCalibration())->GetChannelValue(1),
              1000);
    EXPECT_EQ(InterfaceOf<ICalTableStyleCalibration>(pins->GetInputPinByIndex(31)->GetCalibration())->GetChannelValue(0),
              -500);
    EXPECT_TRUE(Added(7682));
    EXPECT_TRUE(Added(7692));

    // The first device has taken 7682 and 7692, so the second moves on to the next position of
    // both lists.
    IQuarnDevice* second = Config.Add(kGex);
    ApplyDefaultPins(*second, Config.Document);
    EXPECT_EQ(AssignedChannels(second), (std::map<int, std::int16_t> {{26, 7683}, {31, 7693}}));
    EXPECT_TRUE(Added(7683));
    EXPECT_TRUE(Added(7693));
}

TEST_F(DefaultPinsTest, PairIsNeverSplit)
{
    // Just 7682 is taken and 7692 is still free, yet the whole position is skipped: pin 31 gets
    // 7693, the partner of 7683.
    Config.Document.AddIdent(7682);
    IQuarnDevice* gex = Config.Add(kGex);
    ApplyDefaultPins(*gex, Config.Document);
    EXPECT_EQ(AssignedChannels(gex), (std::map<int, std::int16_t> {{26, 7683}, {31, 7693}}));
}

TEST_F(DefaultPinsTest, NoPairWhenOneListHasNothingFree)
{
    // With 7012 taken, one of the two lists is used up. 270 is still free, but it must be neither
    // assigned nor recorded as added.
    Config.Document.AddIdent(7012);
    IQuarnDevice* rqv2 = Config.Add(kRqv2);
    ApplyDefaultPins(*rqv2, Config.Document);
    EXPECT_TRUE(AssignedChannels(rqv2).empty());
    EXPECT_FALSE(Added(270));
}

TEST_F(DefaultPinsTest, ExpanderGetsNothing)
{
    IQuarnDevice* j444 = Config.Add(kJ444);
    ApplyDefaultPins(*j444, Config.Document);
    EXPECT_TRUE(AssignedChannels(j444).empty());
    EXPECT_TRUE(Config.Document.GetAddedIdents(0).empty());
}

TEST(DefaultPins, CandidateMissingFromTheDictionaryIsNeverChosen)
{
    // 7682 and 7692 are not listed: the first pair listed in both is 7683/7693.
    KvrConfig config({7683, 7685, 7693, 7694, 7695});
    // There is no fixture here, so the test opens the ident level and resets it at the end itself.
    config.Document.BeginIdentChanges();
    IQuarnDevice* gex = config.Add(kGex);
    ApplyDefaultPins(*gex, config.Document);
    EXPECT_EQ(AssignedChannels(gex), (std::map<int, std::int16_t> {{26, 7683}, {31, 7693}}));
    IQuarnDevice* second = config.Add(kGex);
    ApplyDefaultPins(*second, config.Document);
    // 7684 is not listed, so position 2 is skipped for both.
    EXPECT_EQ(AssignedChannels(second), (std::map<int, std::int16_t> {{26, 7685}, {31, 7695}}));
    config.Document.ResetIdentChanges();
}

} // namespace

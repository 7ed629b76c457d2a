#include "commssetup/can_signal_fit.h"

#include "channels/dictionary/channel_list.h"
#include "channels/units/data_types.h"
#include "channels/units/display_units.h"
#include "comms/dbc_reader.h"
#include "tests/channels/channel_test_support.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

struct KindOf {
    std::int32_t DataType;
    std::int16_t Exponent;
};

// Two user-defined channels of each kind, in their base units.
ChannelList Dictionary(std::initializer_list<KindOf> kinds)
{
    ChannelList list;
    std::int16_t id = 2000;
    for (const KindOf& kind : kinds) {
        for (int n = 0; n < 2; ++n, ++id) {
            CHANNEL_LIST_ENTRY entry = chantest::Entry(id, "Spare " + std::to_string(id));
            entry.DataType = static_cast<std::int16_t>(kind.DataType);
            entry.Units = DisplayUnits::GetBaseUnits(kind.DataType).GetUnits();
            entry.DecimalExponent = kind.Exponent;
            entry.UserDefined = 1;
            list.AddChannel(entry);
        }
    }
    return list;
}

DbcMessage OneSignal(const std::string& unit, double factor, double offset)
{
    DbcMessage message;
    message.Name = "M";
    message.Length = 8;
    DbcSignal signal;
    signal.Name = "S";
    signal.StartBit = 7;
    signal.Length = 16;
    signal.Factor = factor;
    signal.Offset = offset;
    signal.Unit = unit;
    message.Signals.push_back(signal);
    return message;
}

const char* const kTypedTaken = "; a unitless channel keeps the unit as text";

// Which channel a signal takes: one whose data type knows its unit, else a
// unitless one, never one of another unit; of those the coarsest at least
// as fine as the signal, else the finest with a warning; and the reason
// that names the real obstacle when none holds it.
TEST(CanSignalFit, ASignalTakesAChannelOfItsUnitAtLeastAsFineAsItselfWhereOneHoldsIt)
{
    const struct {
        const char* what;
        std::initializer_list<KindOf> kinds;
        const char* unit;
        double factor;
        double offset;
        KindOf taken; // data type -1: refused
        std::string warning;
        std::string note;
        std::string refusal;
    } cases[] = {
        {"the finer of two kinds", {{dtTemperature, -1}, {dtTemperature, -2}, {dtUnitless, -2}}, "C", 0.05, 0,
         {dtTemperature, -2}, "", "", ""},
        {"the coarsest kind fine enough", {{dtTemperature, -2}, {dtTemperature, -1}, {dtUnitless, -3}}, "degC", 0.5,
         -40, {dtTemperature, -1}, "", "", ""},
        {"a coarser channel of its unit, said", {{dtRotationalSpeed, -2}}, "deg/s", 0.0625, 0,
         {dtRotationalSpeed, -2}, "its resolution 0.0625 deg/s is finer than the channel's steps of 3.6 deg/s", "",
         ""},
        {"the finest of coarser channels", {{dtRotationalSpeed, -1}, {dtRotationalSpeed, -2}}, "rpm", 0.25, 0,
         {dtRotationalSpeed, -2}, "its resolution 0.25 rpm is finer than the channel's steps of 0.6 rpm", "", ""},
        {"a fine unitless channel before a coarse one of its unit", {{dtRotationalSpeed, -2}, {dtUnitless, -2}},
         "rpm", 0.25, 0, {dtUnitless, -2}, "",
         std::string("a channel of its unit is not taken (its steps of 0.6 rpm are coarser than the signal)")
             + kTypedTaken,
         ""},
        {"no unit: never a typed channel", {{dtTemperature, -1}, {dtPressure, -1}}, "", 1, 0, {-1, 0}, "", "",
         "it has no unit, and no free unitless user-defined channel is left in the channel dictionary (a channel "
         "of a unit would give it that unit)"},
        {"a unit no data type knows: unitless or nothing", {{dtTemperature, -1}}, "lambda", 0.01, 0, {-1, 0}, "", "",
         "no free user-defined channel of a data type that knows \"lambda\", nor a unitless one, is left in the "
         "channel dictionary"},
        {"a unit no data type knows takes a unitless channel", {{dtTemperature, -1}, {dtUnitless, -2}}, "lambda",
         0.01, 0, {dtUnitless, -2}, "", "", ""},
        {"the unit's own offset is the obstacle", {{dtTemperature, -1}}, "\xC2\xB0" "F", 1, 0, {-1, 0}, "", "",
         "its unit F has an offset of its own (32 F at 0 C) that no adder in the channel's steps of 0.1 C holds"},
        {"the unit's own offset sends it to a unitless channel", {{dtTemperature, -1}, {dtUnitless, -2}},
         "\xC2\xB0" "F", 1, 0, {dtUnitless, -2}, "",
         std::string("a channel of its unit is not taken (its unit F has an offset of its own (32 F at 0 C) that no "
                     "adder in the channel's steps of 0.1 C holds)")
             + kTypedTaken,
         ""},
        {"its own offset is the obstacle", {{dtUnitless, -2}}, "", 1, 0.001, {-1, 0}, "", "",
         "its offset 0.001 cannot be held as an adder"},
        {"m/s2 is the dictionary's m/s/s", {{dtUnitless, -2}, {dtAcceleration, -3}}, "m/s2", 0.01, 0,
         {dtAcceleration, -3}, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ChannelList channels = Dictionary(c.kinds);
        const CanChannelPool pool(channels, nullptr, {});
        const DbcMessage message = OneSignal(c.unit, c.factor, c.offset);
        const CanSignalFit fit = FitCanSignal(message, message.Signals[0], pool);
        EXPECT_EQ(fit.Refusal, c.refusal);
        EXPECT_EQ(fit.Warning, c.warning);
        EXPECT_EQ(fit.Note, c.note);
        if (c.taken.DataType < 0) {
            EXPECT_FALSE(fit.Fits());
            continue;
        }
        ASSERT_TRUE(fit.Fits());
        const CanChannelPool::Kind& kind = pool.Kinds()[fit.Kind];
        EXPECT_EQ(kind.DataType, c.taken.DataType);
        EXPECT_EQ(kind.DecimalExponent, c.taken.Exponent);
        EXPECT_EQ(fit.Unit.has_value(), c.taken.DataType != dtUnitless);
    }
}

// The scaling of the fit reads the signal's physical value in the channel's
// raw steps: raw x multiplier / divisor + adder.
TEST(CanSignalFit, TheEntryScalesIntoTheChannelTaken)
{
    const ChannelList channels = Dictionary({{dtTemperature, -1}, {dtAcceleration, -3}});
    const CanChannelPool pool(channels, nullptr, {});
    const struct {
        const char* unit;
        double factor, offset;
        int multiplier, divisor, adder;
    } cases[] = {
        // 0.5 C is 5 steps of 0.1 C; -40 C is -400.
        {"C", 0.5, -40, 5, 1, -400},
        // One m/s2 is 1/9.807 G: 0.01 m/s2 is 1.0197 of 0.001 G, held as 10000/9807.
        {"m/s2", 0.01, 0, 10000, 9807, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        const DbcMessage message = OneSignal(c.unit, c.factor, c.offset);
        const CanSignalFit fit = FitCanSignal(message, message.Signals[0], pool);
        ASSERT_TRUE(fit.Fits()) << fit.Refusal;
        EXPECT_EQ(fit.Entry.GetMultiplier(), c.multiplier);
        EXPECT_EQ(fit.Entry.GetDivisor(), c.divisor);
        EXPECT_EQ(fit.Entry.GetAdder(), c.adder);
    }
}

// Channels taken and given back, and a channel the template receives that
// becomes free when its message goes.
TEST(CanChannelPool, TakesTheLowestFreeChannelOfAKindAndTakesBackWhatIsGivenBack)
{
    const ChannelList channels = Dictionary({{dtUnitless, -2}, {dtTemperature, -1}, {dtUnitless, -2}});
    // 2000 to 2005; 2001 generated elsewhere, 2000 received by the template.
    const CanChannelPool pool(channels, [](std::int16_t id) { return id != 2001; }, {2000});
    CanChannelPool taking = pool;
    ASSERT_EQ(taking.Kinds().size(), 2u);
    EXPECT_EQ(taking.Kinds()[0].DataType, dtUnitless);
    EXPECT_EQ(taking.Take(0), 2004);
    EXPECT_EQ(taking.Take(0), 2005);
    EXPECT_EQ(taking.Take(0), 0);
    taking.GiveBack(2000);
    taking.GiveBack(2001);
    EXPECT_EQ(taking.Take(0), 2000);
    EXPECT_EQ(taking.Take(0), 0) << "a channel generated elsewhere is never free";
    EXPECT_EQ(taking.Take(1), 2002);
}

} // namespace

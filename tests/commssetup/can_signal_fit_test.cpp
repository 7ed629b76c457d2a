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

// A byte of a message of 8 bytes, or the bits given: whatever channel takes
// its 8 bits holds their raw values.
DbcMessage OneSignal(const std::string& unit, double factor, double offset, int start = 7, int length = 8,
                     bool isSigned = false, int messageLength = 8)
{
    DbcMessage message;
    message.Name = "M";
    message.Length = static_cast<std::uint8_t>(messageLength);
    DbcSignal signal;
    signal.Name = "S";
    signal.StartBit = static_cast<std::uint16_t>(start);
    signal.Length = static_cast<std::uint8_t>(length);
    signal.Signed = isSigned;
    signal.Factor = factor;
    signal.Offset = offset;
    signal.Unit = unit;
    message.Signals.push_back(signal);
    return message;
}

const char* const kTypedTaken = "; a unitless channel keeps the unit as text";

// The fit says what is expected, and takes a channel of the kind expected
// (data type -1: it is refused); whether it took one.
bool FitsAsExpected(const CanSignalFit& fit, const CanChannelPool& pool, KindOf taken, const std::string& warning,
                    const std::string& note, const std::string& refusal)
{
    EXPECT_EQ(fit.Refusal, refusal);
    EXPECT_EQ(fit.Warning, warning);
    EXPECT_EQ(fit.Note, note);
    if (taken.DataType < 0) {
        EXPECT_FALSE(fit.Fits());
        return false;
    }
    EXPECT_TRUE(fit.Fits());
    if (!fit.Fits())
        return false;
    const CanChannelPool::Kind& kind = pool.Kinds()[fit.Kind];
    EXPECT_EQ(kind.DataType, taken.DataType);
    EXPECT_EQ(kind.DecimalExponent, taken.Exponent);
    return true;
}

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
        if (FitsAsExpected(fit, pool, c.taken, c.warning, c.note, c.refusal)) {
            EXPECT_EQ(fit.Unit.has_value(), c.taken.DataType != dtUnitless);
        }
    }
}

// A channel holds a signal only when each of the signal's raw values, in
// the channel's steps, is one of the channel's raw values: 16 bits for a
// field of 1 or 2 bytes, 32 for a field of 4, which a signal is read as
// where 16 bits do not hold it and a field of 4 bytes can; else the finest
// coarser channel that holds it, warned, or a refusal that says why.
TEST(CanSignalFit, AChannelHoldsEveryRawValueOfTheSignal)
{
    const std::string past16 = ", past a 16-bit channel's raw values (-32768 to 32767)";
    const std::string past32 = ", past a 32-bit channel's raw values (-2147483648 to 2147483647)";
    const std::string noWide = ", and read as the message's first 4 bytes, for a 32-bit channel, its factor needs a "
                               "multiplier or divisor past 32767";
    const struct {
        const char* what;
        std::initializer_list<KindOf> kinds;
        const char* unit;
        double factor;
        int start, length;
        bool isSigned;
        int messageLength;
        KindOf taken; // data type -1: refused
        int field;
        std::uint32_t mask;
        std::string warning;
        std::string note;
        std::string refusal;
    } cases[] = {
        {"16 bits of steps of 1 in 16 bits", {{dtPressure, 0}}, "kPa", 1, 7, 16, true, 8, {dtPressure, 0}, 2, 0xFFFF,
         "", "", ""},
        {"read as 4 bytes where they end its field", {{dtUnitless, -2}}, "", 1, 19, 12, false, 8, {dtUnitless, -2}, 4,
         0x0FFF, "",
         "read as a field of 4 bytes, which makes its channel 32-bit: its raw values 0 to 4095 reach 409500 in the "
         "channel's steps of 0.01" + past16,
         ""},
        {"read as the message's first 4 bytes where its factor is held so", {{dtUnitless, -2}}, "", 1, 7, 16, false,
         8, {dtUnitless, -2}, 4, 0xFFFF0000,
         "",
         "read as a field of 4 bytes, which makes its channel 32-bit: its raw values 0 to 65535 reach 6553500 in the "
         "channel's steps of 0.01" + past16,
         ""},
        {"no field of 4 bytes in a message of 2", {{dtUnitless, -2}}, "", 1, 7, 16, false, 2, {-1, 0}, 0, 0, "", "",
         "its raw values 0 to 65535 reach 6553500 in the channel's steps of 0.01" + past16
             + ", and the message's 2 bytes hold no field of 4 bytes, which a 32-bit channel takes"},
        {"nor a factor 4 bytes can hold", {{dtUnitless, -2}}, "", 0.01, 7, 16, false, 8, {-1, 0}, 0, 0, "", "",
         "its raw values 0 to 65535 reach 65535 in the channel's steps of 0.01" + past16 + noWide},
        {"a coarser channel that holds it, warned", {{dtUnitless, -2}, {dtUnitless, -1}}, "", 0.01, 7, 16, false, 8,
         {dtUnitless, -1}, 2, 0xFFFF,
         "its resolution 0.01 is finer than the channel's steps of 0.1; no channel as fine holds it (its raw values 0 "
         "to 65535 reach 65535 in the channel's steps of 0.01" + past16 + noWide + ")",
         "", ""},
        {"a signed 16 bits past 16 bits", {{dtTemperature, -1}}, "C", 1, 7, 16, true, 8, {-1, 0}, 0, 0, "", "",
         "its raw values -32768 to 32767 reach 327670 in the channel's steps of 0.1 C" + past16 + noWide},
        {"a 32-bit counter past 32 bits", {{dtUnitless, -2}}, "", 1, 7, 32, false, 8, {-1, 0}, 0, 0, "", "",
         "its raw values 0 to 4294967295 reach 429496729500 in the channel's steps of 0.01" + past32},
        {"a 32-bit counter in a coarser channel", {{dtUnitless, -2}, {dtUnitless, 1}}, "", 1, 7, 32, false, 8,
         {dtUnitless, 1}, 4, 0xFFFFFFFF,
         "its resolution 1 is finer than the channel's steps of 10; no channel as fine holds it (its raw values 0 to "
         "4294967295 reach 429496729500 in the channel's steps of 0.01" + past32 + ")",
         "", ""},
        {"a unitless channel holds what the channel of its unit does not", {{dtRotationalSpeed, -2}, {dtUnitless, -2}},
         "rpm", 1, 7, 16, false, 8, {dtUnitless, -2}, 4, 0xFFFF0000, "",
         std::string("a channel of its unit is not taken (its raw values 0 to 65535 reach 109225 in the channel's "
                     "steps of 0.6 rpm")
             + past16 + noWide + ")" + kTypedTaken
             + "; read as a field of 4 bytes, which makes its channel 32-bit: its raw values 0 to 65535 reach 6553500 "
               "in the channel's steps of 0.01 rpm" + past16,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ChannelList channels = Dictionary(c.kinds);
        const CanChannelPool pool(channels, nullptr, {});
        const DbcMessage message = OneSignal(c.unit, c.factor, 0, c.start, c.length, c.isSigned, c.messageLength);
        const CanSignalFit fit = FitCanSignal(message, message.Signals[0], pool);
        if (!FitsAsExpected(fit, pool, c.taken, c.warning, c.note, c.refusal))
            continue;
        EXPECT_EQ(fit.Entry.GetLength(), c.field);
        EXPECT_EQ(fit.Entry.GetMask(), c.mask);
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

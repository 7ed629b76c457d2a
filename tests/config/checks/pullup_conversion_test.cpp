#include "config/checks/pullup_conversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Case {
    std::int16_t input;
    std::int16_t pullup;
    bool fixed;
    bool ok;
    std::int16_t expected;
};

} // namespace

TEST(PullupConversion, ResistanceToVoltage)
{
    const std::vector<Case> cases {
        {0, 2200, false, true, 0},
        {1000, 0, true, true, 2487},   // 2487.56 truncated
        {1000, 4700, true, true, 2487}, // the fixed pull-up wins over the argument
        {1000, 1000, false, true, 2487},
        {32767, 1000, true, true, 4805},
        {-100, 1000, true, true, -556}, // -556.17 truncated toward zero, not down
        {-1000, 1000, true, false, 0},  // past the divider's pole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.input << " through " << c.pullup << (c.fixed ? " fixed" : ""));
        std::int16_t out = 12345;
        EXPECT_EQ(ResistanceToPullupVoltage(c.input, c.pullup, c.fixed, out), c.ok);
        EXPECT_EQ(out, c.expected);
    }
    EXPECT_NEAR(PullupDividerVoltage(1000, 100000, 5000, 100000), 4901.96, 0.01);
}

TEST(PullupConversion, VoltageToResistanceUsesTheNextVoltageUp)
{
    const std::vector<Case> cases {
        {2486, 0, true, true, 999},   // 2487 gives 999.55
        {4000, 1000, true, true, 4172},
        {4950, 1000, true, false, 0}, // past the pole at 4950.5 the result is hugely negative
        {-1, 1000, true, true, 0},
        {4700, 1000, true, true, 18655},
        {4810, 1000, true, false, 0}, // 34147 ohms does not fit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.input << " mV through " << c.pullup << (c.fixed ? " fixed" : ""));
        std::int16_t out = 12345;
        EXPECT_EQ(PullupVoltageToResistance(c.input, c.pullup, c.fixed, out), c.ok);
        EXPECT_EQ(out, c.expected);
    }
}

// Zero over zero must not reach the integer conversion.
TEST(PullupConversion, NotANumberIsRefused)
{
    std::int16_t out = 7;
    EXPECT_FALSE(ResistanceToPullupVoltage(0, 0, false, out));
    EXPECT_EQ(out, 0);
    out = 7;
    EXPECT_FALSE(PullupVoltageToResistance(4999, 0, false, out)); // 0 / 0 at 5000 mV
    EXPECT_EQ(out, 0);
}

// The importer's round trip: a stored voltage moved from one pull-up to
// another lands where the divider says.
TEST(PullupConversion, MovingAVoltageToAnotherPullup)
{
    std::int16_t resistance = 0;
    ASSERT_TRUE(PullupVoltageToResistance(2486, 0, true, resistance));
    std::int16_t voltage = 0;
    ASSERT_TRUE(ResistanceToPullupVoltage(resistance, 2200, false, voltage));
    EXPECT_EQ(voltage, static_cast<std::int16_t>(PullupDividerVoltage(2200, 100000, 5000, 999)));
    EXPECT_EQ(voltage, 1550);
}

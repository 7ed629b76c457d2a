/*
 * Checks how a module's pattern entries become light colours. ScaleColourBrightness turns one
 * colour into its shown value, and EvaluateLightStates goes through the entries in order, lets
 * earlier ones keep their lights and moves the flash timers on with each call. The Evaluation
 * struct keeps the module, conditions, flash state and colours between steps, so timing carries
 * over from one call to the next.
 */
#include "shiftlights/light_evaluation.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(ScaleColourBrightness, ScalesByIntensityAndBrightnessWithTheLitFlag)
{
    struct Case {
        std::uint32_t colour;
        std::uint8_t brightness;
        std::uint32_t shown;
    };
    // The top byte goes in as intensity and comes out as the lit flag. The rows fit two scalings
    // that divide by 256 and drop the remainder: 255 * 255 / 256 gives 254, then 254 * 255 / 256
    // gives 253, or FD. A component of 1 ends at 0.
    const Case cases[] = {
        {0xFFFF0000, 255, 0x01FD0000},
        {0x00FF0000, 255, 0x01000000}, // intensity 0 still lights, black
        {0xFF00FF00, 255, 0x0100FD00},
        {0x80FFFFFF, 255, 0x017E7E7E},
        {0xFFFFFFFF, 0, 0x01000000},
        {0xFF010101, 255, 0x01000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaleColourBrightness(c.colour, c.brightness), c.shown) << std::hex << c.colour;
}

// An entry that takes part and does not flash. Bit 0 of the mask is light 1, and blue as ColourOff
// tells a false condition from an unlit light, which is 0.
YRK_PATTERN Steady(std::uint16_t lights, std::uint32_t colour)
{
    YRK_PATTERN p;
    p.EnableChannel = 100;
    p.Enabled = 1;
    p.TrueLights = lights;
    p.Colour1 = colour;
    p.ColourOff = 0xFF0000FF;
    return p;
}

constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;

std::uint32_t Shown(std::uint32_t colour) { return ScaleColourBrightness(colour, 255); }

// One module under evaluation, with all conditions true unless set.
struct Evaluation {
    SHIFT_LIGHT_MODULE module;
    std::array<std::int16_t, kPatternsPerModule> states{};
    YRK_FLASH_STATE flash;
    std::array<std::uint32_t, kMaxLights> colours{};

    Evaluation() { states.fill(1); }
    void Step(unsigned lightCount = 8)
    {
        // The flash state goes in and out, so calling Step repeatedly plays through time.
        EvaluateLightStates(module, 255, states.data(), flash, colours.data(), lightCount);
    }
};

TEST(EvaluateLightStates, EarlierEntriesKeepTheirLights)
{
    Evaluation e;
    e.module.Patterns[0] = Steady(0x0006, kRed);   // lights 2 and 3
    e.module.Patterns[1] = Steady(0x000C, kGreen); // lights 3 and 4
    e.Step();
    EXPECT_EQ(e.colours[0], 0u);
    EXPECT_EQ(e.colours[1], Shown(kRed));
    EXPECT_EQ(e.colours[2], Shown(kRed));
    EXPECT_EQ(e.colours[3], Shown(kGreen));
    EXPECT_EQ(e.colours[4], 0u);

    // Exclusive: one shared light and it claims nothing, not even light 4.
    e.module.Patterns[1].Exclusive = 1;
    e.Step();
    EXPECT_EQ(e.colours[2], Shown(kRed));
    EXPECT_EQ(e.colours[3], 0u);

    // Without the clash the exclusive entry lights.
    e.module.Patterns[1].TrueLights = 0x0030;
    e.Step();
    EXPECT_EQ(e.colours[4], Shown(kGreen));
    EXPECT_EQ(e.colours[5], Shown(kGreen));
}

TEST(EvaluateLightStates, FalseConditionsShowColourOffOrLeaveTheLights)
{
    Evaluation e;
    e.module.Patterns[0] = Steady(0x0001, kRed);
    e.module.Patterns[0].FalseLights = 0;
    e.module.Patterns[1] = Steady(0x0003, kGreen);
    e.module.Patterns[1].FalseLights = 0x0003;
    e.states[0] = 0;
    e.Step();
    EXPECT_EQ(e.colours[0], Shown(kGreen)) << "entry 0 false with no lights leaves light 1";
    EXPECT_EQ(e.colours[1], Shown(kGreen));

    // With both conditions false, entry 1 still claims lights 1 and 2 through FalseLights, now in
    // ColourOff.
    e.states[1] = 0;
    e.Step();
    EXPECT_EQ(e.colours[0], Shown(kBlue));
    EXPECT_EQ(e.colours[1], Shown(kBlue));
}

TEST(EvaluateLightStates, FlashChangesPhaseEveryTenthStep)
{
    Evaluation e;
    YRK_PATTERN& p = e.module.Patterns[0];
    p = Steady(0x0003, kRed);
    p.Colour2 = kGreen;
    p.Pattern1 = 0x0001;
    p.Pattern2 = 0x0002;
    p.Period1 = 200;
    p.Period2 = 200;
    for (int step = 1; step <= 30; ++step) {
        e.Step();
        // A step adds 20 to the timer, so a period of 200 ends at step 10. Steps 10 to 19 are in
        // the second phase, 20 to 29 in the first, and step 30 has just changed again with its
        // timer back at 0.
        const bool phase2 = (step / 10) % 2 == 1;
        EXPECT_EQ(e.colours[0], Shown(phase2 ? kGreen : kRed)) << "step " << step;
        EXPECT_EQ(e.colours[1], Shown(phase2 ? kRed : kGreen)) << "step " << step;
    }
    EXPECT_EQ(e.flash.Timers[0], 0);
    EXPECT_EQ(e.flash.Phases[0], 1);

    // Period1 0: steady in Colour1, whatever the patterns say.
    Evaluation s;
    s.module.Patterns[0] = p;
    s.module.Patterns[0].Period1 = 0;
    // Twelve steps go past the tenth, where a flashing entry would have changed colour.
    for (int step = 0; step < 12; ++step) {
        s.Step();
        EXPECT_EQ(s.colours[0], Shown(kRed));
        EXPECT_EQ(s.colours[1], Shown(kRed));
    }
}

TEST(EvaluateLightStates, OnlyEntriesWithAChannelOrEnabledTakePart)
{
    Evaluation e;
    e.module.Patterns[0] = Steady(0x0001, kRed);
    e.module.Patterns[0].Enabled = 0; // a channel alone is enough
    e.module.Patterns[1] = Steady(0x0002, kRed);
    e.module.Patterns[1].EnableChannel = 0; // Enabled alone is enough
    e.module.Patterns[2] = Steady(0x0004, kRed);
    e.module.Patterns[2].EnableChannel = 0;
    e.module.Patterns[2].Enabled = 0;
    e.states[2] = 1;
    e.Step();
    e.Step();
    EXPECT_EQ(e.colours[0], Shown(kRed));
    EXPECT_EQ(e.colours[1], Shown(kRed));
    EXPECT_EQ(e.colours[2], 0u);
    // Two steps of 20 each.
    EXPECT_EQ(e.flash.Timers[0], 40);
    EXPECT_EQ(e.flash.Timers[1], 40);
    EXPECT_EQ(e.flash.Timers[2], 0) << "a skipped entry's timer stays still";
}

TEST(EvaluateLightStates, LightsAtOrPastTheCountAreNeverWritten)
{
    Evaluation e;
    e.module.Patterns[0] = Steady(0xFFFF, kRed);
    // A value the evaluation would not produce, so an overwritten slot is noticed.
    constexpr std::uint32_t kSentinel = 0xDEADBEEF;
    e.colours.fill(kSentinel);
    e.Step(8);
    for (unsigned j = 0; j < 8; ++j)
        EXPECT_EQ(e.colours[j], Shown(kRed));
    for (unsigned j = 8; j < kMaxLights; ++j)
        EXPECT_EQ(e.colours[j], kSentinel) << j;

    // With no entries taking part, lights below the count are still cleared to 0, while those from
    // the count on keep their value.
    Evaluation none;
    none.colours.fill(kSentinel);
    none.Step(10);
    for (unsigned j = 0; j < 10; ++j)
        EXPECT_EQ(none.colours[j], 0u);
    EXPECT_EQ(none.colours[10], kSentinel);
}

} // namespace

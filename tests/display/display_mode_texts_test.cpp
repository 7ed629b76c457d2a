/*
 * Checks the short texts that describe a display mode: item names, sample values, the bottom line
 * preview, the bar graph range and the labels with counts. Records are built by hand as raw bytes
 * in the fixture's own storage and passed on as views. The names come from the fixture's channel
 * list, while the previews are static and need no list.
 */
#include "display/display_mode_texts.h"

#include "display/display_formats.h"
#include "tests/display/display_editors_support.h"

#include <array>
#include <cstring>

namespace {

using namespace display_records;
using namespace display_test;

// Owns the bytes behind the views that Item() and Line() return, so those views are good for the
// length of one test.
class ModeTexts : public DisplayEditors {
protected:
    // The base class constructor has already listed the channels by the time Texts is given the
    // list.
    ModeTexts() : Texts(*Document.GetChannelList()) {}

    // Each call adds a zeroed record to m_items and returns a view of it, so several items can be
    // in use at once.
    CDisplayBytes Item(std::int16_t channel, std::int16_t format, std::int16_t decimals, std::int16_t units,
                       const char* label = "")
    {
        m_items.emplace_back();
        CDisplayBytes item(m_items.back().data(), kNumericItemSize);
        item.SetInt16(kItemChannel, channel);
        item.SetInt16(kItemFormat, format);
        item.SetInt16(kItemDecimals, decimals);
        item.SetInt16(kItemUnits, units);
        // The label is copied without its terminator; the zeros already in the record end it.
        item.CopyIn(kAlphaLabel, reinterpret_cast<const std::uint8_t*>(label), std::strlen(label));
        return item;
    }
    // A bottom line with the items in its three places (channel 0: unused).
    CDisplayBytes Line(const std::array<CDisplayBytes, 3>& items)
    {
        CDisplayBytes line(m_line.data(), kAlphaLineSize);
        // m_line is shared by successive calls, so it is cleared first. Building a new line
        // overwrites the previous one, and the earlier view then shows the new bytes.
        line.Zero(0, kAlphaLineSize);
        for (std::size_t i = 0; i < items.size(); ++i)
            line.CopyIn(kAlphaItemSize * i, items[i].Data(), kAlphaItemSize);
        return line;
    }

    CDisplayModeTexts Texts;
    std::vector<std::array<std::uint8_t, kNumericItemSize>> m_items {};
    std::array<std::uint8_t, kOverrideLineSize> m_line {};

    // The views point into this vector, so it must not move its elements. Sixteen items fit; a
    // test that needs more has to raise the number or its earlier views will dangle.
    void SetUp() override { m_items.reserve(16); }
};

TEST_F(ModeTexts, ItemTextNamesTheChannelWithItsFormatOrUnits)
{
    // Zero and negative channel numbers mean no channel and give an empty text, while a positive
    // number missing from the list is shown as undefined.
    EXPECT_EQ(Texts.ItemText(Item(0, 0, 0, 0)), "");
    EXPECT_EQ(Texts.ItemText(Item(-3, 0, 0, 0)), "");
    EXPECT_EQ(Texts.ItemText(Item(1234, 0, 0, 0)), "Undefined - 1234");
    // A Time channel names the clock format, but only for formats 2 to 6.
    EXPECT_EQ(Texts.ItemText(Item(kLapTimeDecimal, DISPLAY_FORMAT_M_SS_H, 1, 2)), "Lap Time (M:SS.H)");
    EXPECT_EQ(Texts.ItemText(Item(kRunTime, DISPLAY_FORMAT_H_MM_S, 0, 2)), "Run Time (H.MM.S)");
    // These two formats do not describe a clock, so the text falls back to the unit, seconds.
    EXPECT_EQ(Texts.ItemText(Item(kLapTimeDecimal, DISPLAY_FORMAT_DP_REMOVAL, 2, 2)), "Lap Time (s)");
    EXPECT_EQ(Texts.ItemText(Item(kLapTimeDecimal, DISPLAY_FORMAT_OMIT_MSD, 2, 2)), "Lap Time (s)");
    // Other data types show the item's own unit.
    EXPECT_EQ(Texts.ItemText(Item(kEngineSpeed, DISPLAY_FORMAT_M_SS_H, 0, 0)), "Engine Speed (Hz)");
}

// Position 0 has the pattern 199 and so gives 19.9 with one decimal; position 1 has 1999 and gives
// 199.9. Position 2 has 9999, which M:SS.H turns into 9:59.9.
TEST_F(ModeTexts, NumericPreviewUsesThePositionsDigitsWithAColon)
{
    EXPECT_EQ(CDisplayModeTexts::NumericPreview(Item(0, 0, 1, 0), 0), "");
    EXPECT_EQ(CDisplayModeTexts::NumericPreview(Item(kWaterTemp, DISPLAY_FORMAT_DECIMAL, 1, 0), 0), "<19.9>");
    EXPECT_EQ(CDisplayModeTexts::NumericPreview(Item(kWaterTemp, DISPLAY_FORMAT_DECIMAL, 1, 0), 1), "<199.9>");
    EXPECT_EQ(CDisplayModeTexts::NumericPreview(Item(kLapTimeDecimal, DISPLAY_FORMAT_M_SS_H, 1, 2), 2), "<9:59.9>");
}

TEST_F(ModeTexts, LinePreviewLaysOutTheUsedItems)
{
    // It has a label but no channel. The label must not show up in any preview, so use is decided
    // by the channel alone.
    const CDisplayBytes none = Item(0, 0, 0, 0, "unused");
    const CDisplayBytes oil = Item(kWaterTemp, DISPLAY_FORMAT_DECIMAL, 1, 0, "oil");
    const CDisplayBytes water = Item(kWaterTemp, DISPLAY_FORMAT_DECIMAL, 0, 0, "water");
    const CDisplayBytes speed = Item(kEngineSpeed, DISPLAY_FORMAT_DECIMAL, 0, 0, "longlabel");
    const CDisplayBytes clock = Item(kLapTimeDecimal, DISPLAY_FORMAT_M_SS_H, 1, 2, "lap");
    // A single item keeps its whole label and gets five digits. Two items in the first two places
    // get two letters and four digits. Once the third place is used the labels are dropped, and an
    // empty place among the three is closed up. With three items the middle one has three digits,
    // 999, which the clock format turns into 59.99.
    const struct {
        std::array<CDisplayBytes, 3> Items;
        const char* Text;
    } cases[] = {
        {{none, none, none}, ""},
        {{oil, none, none}, "<OIL_____9999.9>"},
        {{none, none, speed}, "<LONGLABEL99999>"},
        {{oil, water, none}, "<OI999.9_WA9999>"},
        {{oil, none, water}, "<999.9_9999____>"},
        {{none, oil, water}, "<999.9_9999____>"},
        // The middle sample is kept apart only when it is short.
        {{water, water, water}, "<9999_999_9999>"},
        {{water, clock, water}, "<999959.99_9999>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDisplayModeTexts::LinePreview(Line(c.Items)), c.Text);
}

TEST_F(ModeTexts, BarGraphShowsTheRangeAndShift)
{
    std::array<std::uint8_t, kBarGraphSize> record {};
    CDisplayBytes bar(record.data(), record.size());
    // Both start with text, so an empty result shows that the call cleared them and did not just
    // leave them alone.
    std::string name = "kept", range = "kept";
    EXPECT_TRUE(Texts.BarGraphTexts(bar, name, range));
    EXPECT_EQ(name, "");
    EXPECT_EQ(range, "");

    bar.SetInt16(kBarChannel, kEngineSpeed);
    // The largest value sits in the middle, so a range that took the last tick would read 1000 to
    // 7000.
    const std::int16_t ticks[kTickCount] = {1000, 2000, 9000, 4000, 5000, 6000, 7000};
    for (int i = 0; i < kTickCount; ++i)
        bar.SetInt16(kTickValues + 2 * static_cast<std::size_t>(i), ticks[i]);
    const struct {
        std::int16_t Mode;
        const char* Range;
    } shifts[] = {{0, "1000 to 9000, No shift"}, {1, "1000 to 9000, Shift 8500"}, {2, "1000 to 9000, Shift channel"}};
    // Stored for all three modes, yet the value may appear only in mode 1.
    bar.SetInt16(kShiftValue, 8500);
    for (const auto& shift : shifts) {
        bar.SetInt16(kShiftMode, shift.Mode);
        ASSERT_TRUE(Texts.BarGraphTexts(bar, name, range));
        EXPECT_EQ(name, "Engine Speed");
        EXPECT_EQ(range, shift.Range);
    }
    bar.SetInt16(kBarChannel, 1234);
    name = "kept";
    // An unlisted channel makes the call return false without touching the name, unlike channel 0,
    // which succeeds with empty texts.
    EXPECT_FALSE(Texts.BarGraphTexts(bar, name, range));
    EXPECT_EQ(name, "kept");
}

TEST_F(ModeTexts, GainLossAndBottomLabel)
{
    std::array<std::uint8_t, kGainLossSize> record {};
    CDisplayBytes gainLoss(record.data(), record.size());
    // The record is all zeros here, which means channel 0 and therefore no text.
    EXPECT_EQ(Texts.GainLossText(gainLoss), "");
    gainLoss.SetInt16(0, 999);
    EXPECT_EQ(Texts.GainLossText(gainLoss), "Undefined - 999");
    gainLoss.SetInt16(0, kLapTimeDecimal);
    // The field at offset 6 carries the units; 2 reads as seconds for this time channel.
    gainLoss.SetInt16(6, 2);
    EXPECT_EQ(Texts.GainLossText(gainLoss), "Lap Time (s)");

    // A count of zero drops its part of the text, and when both are zero the brackets go too.
    EXPECT_EQ(CDisplayModeTexts::BottomLabel(3, 1), "&Bottom: (3/20 used, 1/4 overrides used)");
    EXPECT_EQ(CDisplayModeTexts::BottomLabel(0, 0), "&Bottom: ");
    EXPECT_EQ(CDisplayModeTexts::BottomLabel(2, 0), "&Bottom: (2/20 used)");
    EXPECT_EQ(CDisplayModeTexts::BottomLabel(0, 4), "&Bottom: (4/4 overrides used)");
}

} // namespace

/*
 * Checks the rules that turn a digit pattern, a display format and a decimal count into the widest
 * value a position can show, and the rules for which formats a channel is offered. The cases are
 * plain tables and need no document. Digit patterns come from the numeric position and feed the
 * same text function.
 */
#include "display/display_formats.h"
#include "display/windows/display_value_rules.h"

#include "channels/dictionary/channel_list_entry.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Four digits with one decimal give 199.9. Asking for six decimals gives .1999, the same as four,
// because the point cannot move past the first digit. The Colon flag turns 9.59.9 into 9:59.9.
// Patterns that do not suit a clock format come back unchanged, as 199 does for SS.HH and 99999
// for HH.MM.
TEST(DisplayFormats, MaxValueTextFollowsPatternFormatAndDecimals)
{
    const struct {
        const char* Pattern;
        std::int32_t Format;
        std::int32_t Decimals;
        bool Colon;
        const char* Text;
    } cases[] = {
        {"1999", DISPLAY_FORMAT_DECIMAL, 1, true, "199.9"},
        {"1999", DISPLAY_FORMAT_DECIMAL, 0, true, "1999"},
        {"1999", DISPLAY_FORMAT_DECIMAL, 4, true, ".1999"},
        {"1999", DISPLAY_FORMAT_DECIMAL, 6, true, ".1999"},
        {"199", DISPLAY_FORMAT_OMIT_MSD, 1, true, "9.9"},
        {"9999", DISPLAY_FORMAT_OMIT_MSD, 2, true, "99.99"},
        {"1999", DISPLAY_FORMAT_DP_REMOVAL, 2, true, "1999"},
        {"9999", DISPLAY_FORMAT_M_SS_H, 1, true, "9:59.9"},
        {"9999", DISPLAY_FORMAT_M_SS_H, 1, false, "9.59.9"},
        {"9999", DISPLAY_FORMAT_SS_HH, 2, true, "59.99"},
        {"1999", DISPLAY_FORMAT_MM_SS, 0, true, "19.59"},
        {"199", DISPLAY_FORMAT_SS_HH, 2, true, "199"},
        {"999", DISPLAY_FORMAT_SS_HH, 2, true, "59.99"},
        {"999", DISPLAY_FORMAT_M_SS_H, 1, true, "59.99"},
        {"9999", DISPLAY_FORMAT_H_MM_S, 0, false, "9.59.9"},
        {"1999", DISPLAY_FORMAT_HH_MM, 0, true, "19.59"},
        {"99999", DISPLAY_FORMAT_HH_MM, 0, true, "99999"},
        {"1999", DISPLAY_FORMAT_CLEAR, 1, true, "1999"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaxValueText(c.Pattern, c.Format, c.Decimals, c.Colon), c.Text)
            << c.Pattern << " format " << c.Format << " decimals " << c.Decimals;
}

std::vector<int> Offered(std::int16_t dataType, std::int16_t exponent)
{
    CHANNEL_LIST_ENTRY channel {};
    channel.DataType = dataType;
    channel.DecimalExponent = exponent;
    QComboBox combo;
    // This item must be gone afterwards: it carries no format number, so if the fill only
    // appended, the returned list would have an extra entry.
    combo.addItem(QStringLiteral("stale"));
    FillDisplayFormatList(combo, channel);
    std::vector<int> formats;
    for (int i = 0; i < combo.count(); ++i) {
        // The format number travels as item data. It is also the index into DISPLAY_FORMATS, which
        // lets the shown text be checked against the table.
        formats.push_back(combo.itemData(i).toInt());
        EXPECT_EQ(combo.itemText(i), QString::fromLatin1(DISPLAY_FORMATS[combo.itemData(i).toInt()].Text));
    }
    return formats;
}

TEST(DisplayFormats, TheListOffersWhatTheChannelCanShow)
{
    // For data type 2 the exponent decides: hundredths add formats 2 and 3, whole seconds add 4, 5
    // and 6, and tenths add none. Formats 0, 1 and 7 are in each list here.
    EXPECT_EQ(Offered(2, -2), (std::vector<int> {0, 1, 2, 3, 7}));
    EXPECT_EQ(Offered(2, 0), (std::vector<int> {0, 1, 4, 5, 6, 7}));
    EXPECT_EQ(Offered(2, -1), (std::vector<int> {0, 1, 7}));
    EXPECT_EQ(Offered(9, -2), (std::vector<int> {0, 1, 7})) << "only Time channels get clock formats";
    EXPECT_EQ(Offered(0, 0), (std::vector<int> {0, 1, 7}));
}

TEST(DisplayFormats, DigitPatternsOfTheNumericPositions)
{
    EXPECT_EQ(NumericDigitPattern(0), "199");
    EXPECT_EQ(NumericDigitPattern(1), "1999");
    EXPECT_EQ(NumericDigitPattern(2), "9999");
    // Position 3 and the negative position both get the long pattern, so an index outside 0 to 2
    // still yields digits.
    EXPECT_EQ(NumericDigitPattern(3), "9999999999999");
    EXPECT_EQ(NumericDigitPattern(-1), "9999999999999");
}

} // namespace

/*
 * Checks how version text splits into a whole part and a two-digit fraction, which texts are
 * refused with which exception, and how the two numbers turn back into text.
 */
#include "foundation/version_number.h"

#include "platform/conversion_errors.h"

#include <gtest/gtest.h>

TEST(VersionNumber, ReadsWholeAndTwoFractionDigits)
{
    struct Case {
        const char* Text;
        std::uint16_t Whole, Fraction;
    };
    const Case cases[] = {
        {"1.5", 1, 50}, {"83.456", 83, 45}, {" 2 . 07 ", 2, 7}, {"7", 7, 0}, {"", 0, 0}, {".9", 0, 90}, {"65535.99", 65535, 99},
    };
    for (const Case& c : cases) {
        // Both start at 1 so that an expected 0, as for the empty text, shows that the parser
        // wrote it.
        std::uint16_t whole = 1;
        std::uint16_t fraction = 1;
        ParseVersionNumber(c.Text, whole, fraction);
        EXPECT_EQ(whole, c.Whole) << c.Text;
        EXPECT_EQ(fraction, c.Fraction) << c.Text;
    }
    std::uint16_t whole = 0;
    std::uint16_t fraction = 0;
    for (const char* bad : {"1:23.4", "1.5.3", "-1", "1 2", "a"}) {
        try {
            ParseVersionNumber(bad, whole, fraction);
            ADD_FAILURE() << bad;
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("'%1' is not a valid entry").arg(QString::fromLatin1(bad)));
        }
    }
    EXPECT_THROW(ParseVersionNumber("65536", whole, fraction), EIntOverflow);
    EXPECT_EQ(FormatVersionNumber(83, 40), "83.40");
    // Two fraction digits come out at most: 107 prints as 07.
    EXPECT_EQ(FormatVersionNumber(1, 107), "1.07");
}

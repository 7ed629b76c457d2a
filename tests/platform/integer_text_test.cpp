#include "platform/conversion_errors.h"
#include "platform/integer_text.h"

#include <gtest/gtest.h>

TEST(IntegerText, ValidTexts)
{
    struct Case { const char* text; int value; };
    const Case cases[] = {
        {"0", 0}, {"007", 7}, {"65535", 65535}, {"-1", -1}, {"+12", 12},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"00000000000000000042", 42},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
        EXPECT_EQ(StrToIntDef(c.text, -99), c.value) << c.text;
    }
}

TEST(IntegerText, InvalidTexts)
{
    for (const char* text : {"", "-", "+", "abc", "12a", " 12", "12 ", "1.5", "2147483648", "-2147483649",
                             "99999999999999999999", "0x10"}) {
        EXPECT_EQ(StrToIntDef(text, -99), -99) << text;
        try {
            StrToInt(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message().toStdString(), "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

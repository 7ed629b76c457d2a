#include "platform/locale_float_text.h"

#include "platform/conversion_errors.h"
#include "platform/locale_separators.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string FailureOf(const std::string& text)
{
    try {
        LocaleTextToDouble(text);
    } catch (const EConvertError& e) {
        return e.Message().toStdString();
    }
    return "accepted";
}

} // namespace

TEST(LocaleFloatText, AcceptedForms)
{
    ScopedLocaleSeparators dot({'.', ':'});
    EXPECT_DOUBLE_EQ(LocaleTextToDouble("12.5"), 12.5);
    EXPECT_DOUBLE_EQ(LocaleTextToDouble("  -1.5e3  "), -1500.0);
    EXPECT_DOUBLE_EQ(LocaleTextToDouble("+2"), 2.0);
    EXPECT_DOUBLE_EQ(LocaleTextToDouble(".5"), 0.5);
    EXPECT_DOUBLE_EQ(LocaleTextToDouble("5."), 5.0);
    EXPECT_DOUBLE_EQ(LocaleTextToDouble("1E-2"), 0.01);
}

TEST(LocaleFloatText, RefusedForms)
{
    ScopedLocaleSeparators dot({'.', ':'});
    for (const char* text : {"", " ", "abc", "1,5", "1.2.3", "1e", "e5", "-", "1 000", "12 V", "1e999",
                             "inf", "nan", "0x10"})
        EXPECT_EQ(FailureOf(text), "'" + std::string(text) + "' is not a valid floating point value") << text;
}

TEST(LocaleFloatText, UsesTheLocaleSeparator)
{
    ScopedLocaleSeparators comma({',', '.'});
    EXPECT_DOUBLE_EQ(LocaleTextToDouble("1,5"), 1.5);
    EXPECT_EQ(FailureOf("1.5"), "'1.5' is not a valid floating point value");
}

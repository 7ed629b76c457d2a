#include "platform/ansi_text.h"
#include "platform/exception.h"

#include <gtest/gtest.h>

TEST(AnsiText, EveryByteRoundTrips)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(UnicodeToAnsi(AnsiToUnicode(all)), all);
}

TEST(AnsiText, CodePageCharacters)
{
    struct Case { std::string bytes; char16_t ch; };
    const Case cases[] = {
        {"\x80", 0x20AC}, // euro sign
        {"\x96", 0x2013}, // en dash
        {"\xB0", 0x00B0}, // degree sign
        {"\x9F", 0x0178},
        {"A", u'A'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnsiToUnicode(c.bytes), QString(QChar(c.ch))) << int(static_cast<unsigned char>(c.bytes[0]));
        EXPECT_EQ(UnicodeToAnsi(QString(QChar(c.ch))), c.bytes);
    }
}

TEST(AnsiText, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    EXPECT_EQ(UnicodeToAnsi(QString::fromUtf8("a\xE2\x82\xAC\xCE\xA9\xF0\x9F\x98\x80" "b")), "a\x80??b");
}

TEST(Exception, MessageFromEightBitText)
{
    const Exception e(std::string("80\xB0" "C"));
    EXPECT_EQ(e.Message(), QString::fromUtf8("80\xC2\xB0" "C"));
    EXPECT_STREQ(e.what(), "80\xC2\xB0" "C");
}

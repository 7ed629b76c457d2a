#include "comms/dbc/dbc_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(DbcEncoding, CountsTellingSequencesApartFromChancePairs)
{
    const struct {
        const char* Text;
        std::size_t Sequences;
        std::size_t Telling;
        std::size_t Faults;
        std::size_t First;
    } cases[] = {
        {"plain ASCII, longer than eight bytes", 0, 0, 0, std::string::npos},
        // ° and ä (lead bytes C2, C3), – and € (three bytes): telling.
        {"12 \xC2\xB0" "C K\xC3\xA4lte", 2, 2, 0, 3},
        {"\xE2\x80\x93 \xE2\x82\xAC", 2, 2, 0, 0},
        // ß“ and É with a no-break space read as UTF-8: chance pairs.
        {"\x84hei\xDF\x93 \xC9T\xC9\xA0", 2, 0, 2, 4},
        // Ω is a pair as Windows-1252 could make one; a lone lead byte and
        // a cut sequence are faults.
        {"\xCE\xA9 \xC3 \xE2\x80", 1, 0, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const dbc::Utf8Count count = dbc::CountUtf8(c.Text);
        EXPECT_EQ(count.Sequences, c.Sequences);
        EXPECT_EQ(count.Telling, c.Telling);
        EXPECT_EQ(count.Faults, c.Faults);
        EXPECT_EQ(count.First, c.First);
    }
}

TEST(DbcEncoding, TheWholeFileDecidesBetweenUtf8AndWindows1252)
{
    const struct {
        std::string Bytes;
        std::string Text;
        std::size_t Warnings;
    } cases[] = {
        // Windows-1252 without any sequence: read as it is, unwarned.
        {"\xB0" "C \x84" "a\x93", "\xC2\xB0" "C \xE2\x80\x9E" "a\xE2\x80\x9C", 0},
        // Chance pairs outnumbered by the other bytes: Windows-1252, told.
        {"\xB0 \xB0 \xDF\x93", "\xC2\xB0 \xC2\xB0 \xC3\x9F\xE2\x80\x9C", 1},
        // As many chance pairs as other bytes: UTF-8, the stray byte told.
        {"\xB0 \xCE\xA9", "\xEF\xBF\xBD \xCE\xA9", 1},
        // One telling sequence: UTF-8 whatever strays from it.
        {"\xB0 \xB0 \xB0 \xC2\xB0", "\xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD \xC2\xB0", 1},
        // A byte order mark tells UTF-8 too.
        {"\xEF\xBB\xBF\xB0 \xB0 \xDF\x93", "\xEF\xBF\xBD \xEF\xBF\xBD \xDF\x93", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Bytes);
        std::string text = c.Bytes;
        std::vector<std::string> warnings;
        dbc::DecodeDbcText(text, warnings);
        EXPECT_EQ(text, c.Text);
        EXPECT_EQ(warnings.size(), c.Warnings);
    }
}

} // namespace

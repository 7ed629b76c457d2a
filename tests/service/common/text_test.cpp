#include "service/common/split_string.h"
#include "service/common/text_conversion.h"

#include <gtest/gtest.h>

#include <thread>

using namespace qrn;

namespace {

struct SplitCase {
    const char* text;
    std::vector<std::string> parts;
};

class SplitStringTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitStringTest, NarrowAndWideAgree)
{
    const SplitCase& c = GetParam();
    std::vector<std::string> narrow = {"left over"};
    EXPECT_EQ(SplitString(c.text, ";", narrow), c.parts.size());
    EXPECT_EQ(narrow, c.parts);

    std::vector<std::wstring> wide = {L"left over"};
    EXPECT_EQ(SplitString(FromUtf8(c.text), L";", wide), c.parts.size());
    ASSERT_EQ(wide.size(), c.parts.size());
    for (std::size_t i = 0; i < wide.size(); ++i)
        EXPECT_EQ(ToUtf8(wide[i]), c.parts[i]);
}

INSTANTIATE_TEST_SUITE_P(Texts, SplitStringTest,
                         ::testing::Values(SplitCase{"a;;b", {"a", "", "b"}}, SplitCase{";a", {"", "a"}},
                                           SplitCase{"a;", {"a"}}, SplitCase{"", {}}, SplitCase{"abc", {"abc"}},
                                           SplitCase{";", {""}}));

TEST(SplitStringTest, SeparatorOfSeveralCharacters)
{
    std::vector<std::string> parts;
    EXPECT_EQ(SplitString("a::b:c::", "::", parts), 2u);
    EXPECT_EQ(parts, (std::vector<std::string>{"a", "b:c"}));
    // An empty separator cannot split: the whole text is one part.
    EXPECT_EQ(SplitString("a;b", "", parts), 1u);
    EXPECT_EQ(parts, (std::vector<std::string>{"a;b"}));
}

TEST(TextConversionTest, LatinSmallEAcuteIsTwoUtf8Bytes)
{
    EXPECT_EQ(ToUtf8(L"\u00E9"), "\xC3\xA9");
    EXPECT_EQ(FromUtf8("\xC3\xA9"), L"\u00E9");
    EXPECT_EQ(ToAnsi(std::wstring(L"\u00E9")), "\xC3\xA9");
    EXPECT_EQ(FromAnsi(std::string("\xC3\xA9")), L"\u00E9");
    EXPECT_EQ(ToUtf8(L""), "");
    EXPECT_EQ(FromUtf8(""), L"");
    EXPECT_EQ(ToUtf8(static_cast<const wchar_t*>(nullptr)), "");
    EXPECT_EQ(FromUtf8(static_cast<const char*>(nullptr)), L"");
}

TEST(TextConversionTest, EveryUtf8LengthRoundTrips)
{
    const std::wstring text = L"A\u00E9\u20AC\U0001F600z";
    const std::string utf8 = ToUtf8(text);
    EXPECT_EQ(utf8, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
    EXPECT_EQ(FromUtf8(utf8), text);

    std::wstring into;
    EXPECT_STREQ(FromUtf8(utf8, into), text.c_str());
    std::string out = "stale";
    ToUtf8(text, out);
    EXPECT_EQ(out, utf8);
}

TEST(TextConversionTest, MalformedInputBecomesReplacementCharacters)
{
    // A stray continuation byte, a cut sequence, an overlong slash, a surrogate.
    EXPECT_EQ(FromUtf8("a\x80z"), L"a\uFFFDz");
    EXPECT_EQ(FromUtf8("a\xE2\x82"), L"a\uFFFD");
    EXPECT_EQ(FromUtf8("\xC0\xAF"), L"\uFFFD");
    EXPECT_EQ(FromUtf8("\xED\xA0\x80"), L"\uFFFD");
    const wchar_t surrogate[] = {wchar_t(0xD800), L'\0'};
    EXPECT_EQ(ToUtf8(surrogate), "\xEF\xBF\xBD");
}

TEST(TextConversionTest, ScratchBufferGrowsToTheNextStepAndIsReused)
{
    ScratchBufferState afterLarge;
    ScratchBufferState afterSmall;
    ScratchBufferState fresh;
    std::string large;
    // A fresh thread has no buffer of its own yet.
    std::thread([&] {
        fresh = NarrowScratchBuffer();
        large = ToUtf8(std::wstring(1024, L'x'));
        afterLarge = NarrowScratchBuffer();
        ToUtf8(std::wstring(10, L'y'));
        afterSmall = NarrowScratchBuffer();
    }).join();
    EXPECT_EQ(fresh.data, nullptr);
    EXPECT_EQ(large, std::string(1024, 'x'));
    EXPECT_EQ(afterLarge.capacity, 2048u);
    EXPECT_EQ(afterSmall.capacity, 2048u);
    EXPECT_EQ(afterSmall.data, afterLarge.data);
}

TEST(TextConversionTest, EachThreadHasItsOwnBuffers)
{
    ScratchBufferState first;
    std::thread([&] {
        FromUtf8(std::string(1023, 'x'));
        first = WideScratchBuffer();
    }).join();
    EXPECT_EQ(first.capacity, 1024u);
    std::thread([&] {
        const ScratchBufferState before = WideScratchBuffer();
        EXPECT_EQ(before.data, nullptr);
        EXPECT_EQ(before.capacity, 0u);
    }).join();
}

} // namespace

/*
 * Checks the text helpers: splitting, trimming, changing case, replacing, formatting, hex and GUID
 * texts, cleaning file names, and filtering a list by the words of a search. Many tests loop over
 * a table of inputs and expected results, so a further case is a further row. Plain strings are
 * treated as bytes, some of them code page letters, while the texts in the filtered lists are
 * Unicode.
 */
#include "foundation/string_utils.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <set>

using namespace std::string_literals;

namespace {

// Runs a tokenizer to its end and returns what it gave. The count must be read before the loop,
// since CountTokens tells only how many are left. Each use also checks that a finished tokenizer
// gives an empty token and a count of zero.
std::vector<std::string> Tokens(const std::string& text, const std::string& delimiter, int* counted = nullptr)
{
    CStringTokenizer tokenizer(text, delimiter);
    if (counted)
        *counted = tokenizer.CountTokens();
    std::vector<std::string> tokens;
    while (tokenizer.HasMoreTokens())
        tokens.push_back(tokenizer.NextToken());
    EXPECT_EQ(tokenizer.NextToken(), "");
    EXPECT_EQ(tokenizer.CountTokens(), 0);
    return tokens;
}

} // namespace

TEST(StringTokenizer, SplitsAtDelimiterText)
{
    struct Case { std::string text, delimiter; std::vector<std::string> tokens; };
    // Delimiters in a row, or at either end, give no empty tokens, so "a,,b," has two. The
    // delimiter is matched as a whole and not as a set of characters, so "a::b:c" is split only at
    // the double colon. An empty delimiter gives no tokens at all.
    const Case cases[] = {
        {"a,,b,", ",", {"a", "b"}},
        {",,,", ",", {}},
        {"", ",", {}},
        {"a,b", "", {}},
        {"x\r\n\r\ny", "\r\n", {"x", "y"}},
        {"whole text", ",", {"whole text"}},
        {",a", ",", {"a"}},
        {",,a,,", ",", {"a"}},
        {"a::b:c", "::", {"a", "b:c"}},
        {"a::::::b", "::", {"a", "b"}},
        {"1 2  3", " ", {"1", "2", "3"}},
    };
    for (const auto& c : cases) {
        int counted = -1;
        EXPECT_EQ(Tokens(c.text, c.delimiter, &counted), c.tokens) << c.text;
        EXPECT_EQ(counted, static_cast<int>(c.tokens.size())) << c.text;
    }
}

TEST(StringTokenizer, CountsWhatIsLeftAndEndsWithEmptyToken)
{
    CStringTokenizer t("a,,b,", ",");
    EXPECT_EQ(t.CountTokens(), 2);
    EXPECT_EQ(t.NextToken(), "a");
    EXPECT_EQ(t.CountTokens(), 1);
    EXPECT_TRUE(t.HasMoreTokens());
    EXPECT_EQ(t.NextToken(), "b");
    EXPECT_FALSE(t.HasMoreTokens());
    EXPECT_EQ(t.NextToken(), "");
}

TEST(StringFunctions, TrimAndBlanks)
{
    struct Case { std::string text, left, right, both, noBlanks; };
    // Blanks are the space, tab, carriage return and line feed; form feed and the zero byte are
    // kept. The s suffix preserves the zero byte at the end of a literal, which would otherwise be
    // lost.
    const Case cases[] = {
        {" \t\r\n", "", "", "", ""},
        {"", "", "", "", ""},
        {" a b\t", "a b\t", " a b", "a b", "ab"},
        {"\va\v", "\va\v", "\va\v", "\va\v", "\va\v"}, // vertical tab is not a blank here
        {"\fx\0"s, "\fx\0"s, "\fx\0"s, "\fx\0"s, "\fx\0"s},
        {"\r\n x \r\n", "x \r\n", "\r\n x", "x", "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrimLeftString(c.text), c.left);
        EXPECT_EQ(TrimRightString(c.text), c.right);
        EXPECT_EQ(TrimString(c.text), c.both);
        EXPECT_EQ(RemoveWhitespaceString(c.text), c.noBlanks);
    }
}

TEST(StringFunctions, CaseChangesOnlyAsciiLetters)
{
    // The bytes C4 and E4 are the large and small form of one letter in Latin code pages, so they
    // would change here if more than ASCII were converted.
    const std::string mixed = "Abc-XYZ \xC4\xE4\xC9\xFF 09";
    EXPECT_EQ(LowerCaseString(mixed), "abc-xyz \xC4\xE4\xC9\xFF 09");
    EXPECT_EQ(UpperCaseString(mixed), "ABC-XYZ \xC4\xE4\xC9\xFF 09");
    // The expected literal is split because a hex escape takes in every hex digit after it, and b
    // and a are such digits.
    EXPECT_EQ(ReverseString("ab\xE4z"), "z\xE4" "ba");
    EXPECT_EQ(ReverseString(""), "");
}

TEST(StringFunctions, RightString)
{
    struct Case { std::string text; int count; std::string right; };
    // A count past the length gives the whole text. Zero and negative counts give an empty one, so
    // -2 must not become a large unsigned length.
    const Case cases[] = {
        {"0000000012AB", 4, "12AB"},
        {"0000000012AB", 8, "000012AB"},
        {"0000000012AB", 20, "0000000012AB"},
        {"0000000012AB", 12, "0000000012AB"},
        {"abc", 0, ""},
        {"abc", -2, ""},
        {"", 3, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RightString(c.text, c.count), c.right) << c.text << " " << c.count;
}

TEST(StringFunctions, ReplaceAll)
{
    struct Case { std::string text, search, replacement, result; };
    // Replaced text is not searched again, or the first row would never end. Matches are taken
    // from the left without overlap: in "aaa" the first two letters become b and the last stays.
    // An empty search changes nothing.
    const Case cases[] = {
        {"aaa", "a", "aa", "aaaaaa"},
        {"aaa", "aa", "b", "ba"},
        {"abc", "", "x", "abc"},
        {"abcabc", "bc", "", "aa"},
        {"a.b.c", ".", "::", "a::b::c"},
        {"none", "x", "y", "none"},
        {"a\0b\0"s, "\0"s, "-", "a-b-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceAllString(c.text, c.search, c.replacement), c.result) << c.text;
    EXPECT_EQ(ReplaceLineBreaks("a\r\nb\nc", " "), "a b\nc");
    // Only a carriage return directly followed by a line feed counts as a break. The text holds
    // one such pair, its second and third characters, and the single ones around it stay.
    EXPECT_EQ(ReplaceLineBreaks("\r\r\n\n\n\r", "|"), "\r|\n\n\r");
}

TEST(StringFunctions, ReplaceTextStopsAtNul)
{
    struct Case { std::string text, search, replacement, result; };
    // Unlike ReplaceAllString, the search stops at the first zero byte and the rest is dropped, so
    // "ab", zero, "ab" becomes "ac". In "abab" the match takes the first three letters and leaves
    // b.
    const Case cases[] = {
        {"aaa", "a", "aa", "aaaaaa"},
        {"<<APPDIR>>Templates", "<<APPDIR>>", "/opt/kvr/", "/opt/kvr/Templates"},
        {"abab", "aba", "X", "Xb"},
        {"ab\0ab"s, "b", "c", "ac"},
        {"ab\0ab"s, "", "c", "ab\0ab"s}, // an empty search copies the whole text
        {"xa", "ab", "Q", "xa"},         // a match may not run past the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceText(c.text, c.search, c.replacement), c.result) << c.text;
}

TEST(StringFunctions, Format)
{
    EXPECT_EQ(FormatString("%s=%d", "x", 42), "x=42");
    EXPECT_EQ(FormatString("%s", ""), "");
    // The number is rounded to 3.1 and then filled with zeros to five characters.
    EXPECT_EQ(FormatString("%05.1f|%-3s|%c", 3.14159, "a", 'z'), "003.1|a  |z");
    // The result is 5002 characters with its brackets, and it must arrive whole.
    const std::string longText(5000, 'q');
    EXPECT_EQ(FormatString("[%s]", longText.c_str()), "[" + longText + "]");
    // Bytes of the code page go through untouched.
    EXPECT_EQ(FormatString("%s\xB0" "C", "80"), "80\xB0" "C");
}

TEST(StringFunctions, CapitaliseWords)
{
    struct Case { std::string text, result; };
    // The first character after white space becomes a capital and the rest small. Vertical tab and
    // form feed separate words here, although trimming keeps them. Bytes above ASCII stay as they
    // are but still count as the start of a word, so the R after C4 is lowered.
    const Case cases[] = {
        {"hELLO wORLD", "Hello World"},
        {"a\tb", "A\tB"},
        {"x\vy\fz\rw\nv", "X\vY\fZ\rW\nV"},
        {"one_two-three", "One_two-three"},
        {"  lead", "  Lead"},
        {"\xE4pfel \xC4RGER", "\xE4pfel \xC4rger"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CapitaliseWords(c.text), c.result) << c.text;
}

TEST(StringFunctions, BytesAndHex)
{
    const std::uint8_t bytes[] = {0x0A, 0xFF};
    EXPECT_EQ(BytesToHexText(bytes, 2), "0AFF");
    EXPECT_EQ(BytesToHexText(bytes, 0), "");
    const std::uint8_t all[] = {0x00, 0x01, 0x7F, 0x80, 0xAB, 0xCD, 0xEF};
    EXPECT_EQ(BytesToHexText(all, sizeof all), "00017F80ABCDEF");

    // Only the first count bytes are compared: three sevens pass, and the fourth byte makes the
    // next check fail. A count of zero is true for any value, even 9, which does not occur.
    const std::uint8_t same[] = {7, 7, 7, 8};
    EXPECT_TRUE(AllBytesEqual(same, 7, 3));
    EXPECT_FALSE(AllBytesEqual(same, 7, 4));
    EXPECT_FALSE(AllBytesEqual(same, 8, 1));
    EXPECT_TRUE(AllBytesEqual(same, 9, 0));
}

TEST(StringFunctions, RemoveInvalidFileNameChars)
{
    QString name = QStringLiteral("a/b:c?.txt");
    RemoveInvalidFileNameChars(name);
    EXPECT_EQ(name, QStringLiteral("abc.txt"));

    // Holds the nine characters that Windows forbids in file names, and a zero byte. They are
    // removed without a substitute, while the accented letter, blank, hyphen, underscore and dot
    // remain.
    QString all = QStringLiteral("\\/:*?\"<>|") + QChar(u'\0') + QString::fromUtf8("ok \xC3\xA9-_.");
    RemoveInvalidFileNameChars(all);
    EXPECT_EQ(all, QString::fromUtf8("ok \xC3\xA9-_."));
}

TEST(GuidText, TextHasUpperCaseGroupsExceptTheThird)
{
    // Each field has hex letters, so the case of each group can be seen: 4ABC appears as 4abc and
    // the others stay large. The first two bytes of Data4 form the fourth group and the other six
    // the last.
    Guid g;
    g.Data1 = 0x1234ABCD;
    g.Data2 = 0xEF01;
    g.Data3 = 0x4ABC;
    g.Data4 = {0x8D, 0x9E, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB};
    EXPECT_EQ(GuidToString(g), "1234ABCD-EF01-4abc-8D9E-0123456789AB");
    EXPECT_EQ(GuidToString(Guid {}), "00000000-0000-0000-0000-000000000000");
}

TEST(GuidText, NewGuidStringsAreVersion4TextsAndDistinct)
{
    // The 4 that opens the third group is the version, and 8, 9, A or B in the fourth carries the
    // variant bits. Small letters are allowed in the third group only, as in GuidToString.
    const QRegularExpression form(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9a-f]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string text = NewGuidString();
        EXPECT_TRUE(form.match(QString::fromStdString(text)).hasMatch()) << text;
        // The insertion reports false for a text that is already in the set, which makes this the
        // check for duplicates.
        EXPECT_TRUE(seen.insert(text).second) << text;
    }
}

class FilterListByWordsTest : public ::testing::Test {
protected:
    FilterListByWordsTest()
        : m_source({{"Engine RPM", &m_objects[0]}, {"Oil_Pressure", &m_objects[1]}, {"Gear", &m_objects[2]},
                    {"Fuel Pressure Engine", &m_objects[3]}})
    {
    }

    std::vector<QString> Texts(const StringList& list) const
    {
        std::vector<QString> texts;
        for (const auto& item : list)
            texts.push_back(item.Text);
        return texts;
    }

    // Only the addresses are used: they show which object travelled with a text through the
    // filter.
    int m_objects[4] = {};
    StringList m_source;
};

TEST_F(FilterListByWordsTest, EveryWordMustBeginAWord)
{
    // The number is what the function returns, the count of search words and not of entries kept:
    // "pre" gives 1 although two entries remain.
    struct Case { std::string search; int words; std::vector<QString> kept; };
    // A word begins at the start, after a blank or after an underscore, so "pre" finds
    // Oil_Pressure but "ear" does not find Gear. Case and the order of the words play no part. The
    // empty word from a leading blank fits everything, which is why a single blank keeps all four
    // entries.
    const Case cases[] = {
        {"pre", 1, {"Oil_Pressure", "Fuel Pressure Engine"}},
        {"en r", 2, {"Engine RPM"}},
        {"ear", 1, {}},
        {"PRE", 1, {"Oil_Pressure", "Fuel Pressure Engine"}},
        {"eng pre", 2, {"Fuel Pressure Engine"}},
        {"pre eng", 2, {"Fuel Pressure Engine"}},
        {"g", 1, {"Gear"}},
        {"oil_p", 1, {"Oil_Pressure"}},
        {"rpm ", 1, {"Engine RPM"}},            // a blank at the end adds no word
        {" rpm", 2, {"Engine RPM"}},            // a leading blank gives an empty word
        {"e\tr", 2, {"Engine RPM"}},
        {" ", 1, {"Engine RPM", "Oil_Pressure", "Gear", "Fuel Pressure Engine"}},
    };
    for (const auto& c : cases) {
        // The old entry must be gone afterwards, since a search with words replaces the result and
        // does not add to it.
        StringList result = {{"stale", nullptr}};
        EXPECT_EQ(FilterListByWords(m_source, c.search, result), c.words) << c.search;
        EXPECT_EQ(Texts(result), c.kept) << c.search;
    }
}

TEST_F(FilterListByWordsTest, KeepsObjectsAndSourceOrder)
{
    StringList result;
    ASSERT_EQ(FilterListByWords(m_source, "e", result), 1);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].Text, "Engine RPM");
    EXPECT_EQ(result[0].Object, &m_objects[0]);
    EXPECT_EQ(result[1].Object, &m_objects[3]);
}

TEST_F(FilterListByWordsTest, EmptySearchLeavesResultAlone)
{
    // An empty search returns 0 and neither clears nor fills the result. A caller must therefore
    // read 0 as "no filter" and not as "nothing found".
    StringList result = {{"as before", &m_objects[2]}};
    EXPECT_EQ(FilterListByWords(m_source, "", result), 0);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].Text, "as before");
}

TEST_F(FilterListByWordsTest, ResultMayBeTheSourceList)
{
    // Source and result are one object here, so clearing the result before the source has been
    // read would lose every entry.
    EXPECT_EQ(FilterListByWords(m_source, "pre", m_source), 1);
    EXPECT_EQ(Texts(m_source), (std::vector<QString> {"Oil_Pressure", "Fuel Pressure Engine"}));
}

TEST_F(FilterListByWordsTest, CodePageLettersIgnoreCase)
{
    // The list holds the capital letter, given as the UTF-8 bytes C3 96, while the search has the
    // small one as the single code page byte F6. A match needs both the conversion and the
    // comparison without case.
    const StringList source = {{QString::fromUtf8("\xC3\x96ldruck"), nullptr}, {"Other", nullptr}};
    StringList result;
    EXPECT_EQ(FilterListByWords(source, "\xF6l", result), 1); // "öl" in the code page
    EXPECT_EQ(Texts(result), (std::vector<QString> {QString::fromUtf8("\xC3\x96ldruck")}));
}

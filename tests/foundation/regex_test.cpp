/*
 * Runs tables of patterns and texts through matching and splitting. The match table compares a
 * plain yes-or-no search with one that also returns groups, and the split table asks for the
 * matches and then for the pieces between them. Output lists start with a stale entry, so a call
 * that fails to replace them is caught. A malformed pattern is expected to construct without
 * throwing and simply find nothing.
 */
#include "foundation/regex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

std::string ManyGroups(int count)
{
    std::string pattern;
    for (int i = 0; i < count; ++i)
        pattern += "(a)";
    return pattern;
}

// The two verdicts are separate because they can differ: "[0-9]+" is found in "ab12", yet Match
// returns false since the pattern has no groups to deliver.
struct MatchCase {
    const char* name;
    std::string pattern;
    std::string text;
    bool isMatch;
    bool match;
    Strings groups;
};

class CRegExMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(CRegExMatchTest, IsMatchAndGroups)
{
    const MatchCase& c = GetParam();
    const CRegEx regex(c.pattern);
    EXPECT_EQ(regex.IsMatch(c.text), c.isMatch);

    Strings groups{"left over"};
    EXPECT_EQ(regex.Match(c.text, groups), c.match);
    EXPECT_EQ(groups, c.groups);
}

// The list runs up to the highest group that took part. For "y", the pattern (x)?(y) gives two
// entries, the first holding the place of the unset group, while (y)(x)? gives one. A pattern with
// 100 groups fails even the plain search.
INSTANTIATE_TEST_SUITE_P(
    Cases, CRegExMatchTest,
    ::testing::Values(
        MatchCase{"DigitsFound", "[0-9]+", "ab12", true, false, {}},
        MatchCase{"DigitsMissing", "[0-9]+", "abc", false, false, {}},
        MatchCase{"TwoGroups", "([0-9]+)\\.([0-9]+)", "x 12.34 y", true, true, {"12", "34"}},
        MatchCase{"FirstMatchOnly", "([a-z])([0-9])", "a1 b2", true, true, {"a", "1"}},
        MatchCase{"GroupBelowHighestUnset", "(x)?(y)", "y", true, true, {"", "y"}},
        MatchCase{"GroupAboveHighestUnsetLeftOut", "(y)(x)?", "y", true, true, {"y"}},
        MatchCase{"EmptyGroup", "a()b", "ab", true, true, {""}},
        MatchCase{"NinetyNineGroupsFit", ManyGroups(99), std::string(99, 'a'), true, true,
                  Strings(99, "a")},
        MatchCase{"HundredGroupsDoNotFit", ManyGroups(100), std::string(100, 'a'), false, false, {}},
        MatchCase{"BytesAboveAscii", "\xE9(\xFC+)", "caf\xE9\xFC\xFC", true, true, {"\xFC\xFC"}},
        MatchCase{"UnbalancedParenthesis", "([0-9]+", "123", false, false, {}},
        MatchCase{"EmptyPatternMatchesEmptyText", "", "", true, false, {}}),
    [](const ::testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

struct SplitCase {
    const char* name;
    std::string pattern;
    std::string text;
    Strings matches; // between false
    Strings pieces;  // between true
};

class CRegExSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CRegExSplitTest, MatchesAndPieces)
{
    const SplitCase& c = GetParam();
    const CRegEx regex(c.pattern);

    Strings list{"left over"};
    regex.Split(c.text, list, false);
    EXPECT_EQ(list, c.matches);

    // Filled again so that the second mode has to discard old content as well.
    list = {"left over"};
    regex.Split(c.text, list, true);
    EXPECT_EQ(list, c.pieces);
}

// In these rows a usable pattern gives one piece more than it gives matches, and a malformed one
// gives neither. For (a)b on "abab", the first match counts only as far as "a", so the next piece
// starts at the "b" after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, CRegExSplitTest,
    ::testing::Values(
        SplitCase{"Digits", "[0-9]+", "a1b22c", {"1", "22"}, {"a", "b", "c"}},
        SplitCase{"MatchesAtBothEnds", "[0-9]+", "1a2", {"1", "2"}, {"", "a", ""}},
        SplitCase{"NoMatch", "[0-9]+", "abc", {}, {"abc"}},
        SplitCase{"EmptyText", "[0-9]+", "", {}, {""}},
        SplitCase{"EmptyMatchStops", "x*", "abc", {""}, {"", "abc"}},
        SplitCase{"EmptyMatchAfterRealOnes", "[0-9]*", "12ab", {"12", ""}, {"", "", "ab"}},
        // A match counts only up to the end of its highest group: the rest of
        // it starts the next piece.
        SplitCase{"EndsAtHighestGroup", "(a)b", "abab", {"a", "a"}, {"", "b", "b"}},
        // A group inside a look-behind ends before the match starts; the
        // split must still move on instead of finding the same match forever.
        SplitCase{"LookBehindGroupMovesOn", "(?<=(a))b", "abab", {"b", "b"}, {"a", "a", ""}},
        SplitCase{"EmptyHighestGroupMovesOn", "()b", "bb", {"b", "b"}, {"", "", ""}},
        SplitCase{"SearchSeesTextBeforeStart", "(?<=1)x", "1x1x", {"x", "x"}, {"1", "1", ""}},
        SplitCase{"UnbalancedParenthesis", "(a", "aaa", {}, {}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

} // namespace

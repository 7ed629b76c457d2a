#include "foundation/word_start_search.h"

#include <gtest/gtest.h>

namespace {

ObjectStringList Lines()
{
    return {{QStringLiteral("Oil Pressure"), 1},      {QStringLiteral("Fuel_Oil Pressure"), 2},
            {QStringLiteral("Boil Pressure"), 3},     {QStringLiteral("Boiler oil temp"), 4},
            {QStringLiteral("Gear (not assigned)"), 5}, {QStringLiteral("Gear Box (allocated)"), 6}};
}

std::vector<std::int32_t> Objects(const ObjectStringList& lines)
{
    std::vector<std::int32_t> objects;
    for (const ObjectString& line : lines)
        objects.push_back(line.Object);
    return objects;
}

TEST(SearchByWordStarts, KeepsLinesWhereEveryWordStartsAWord)
{
    const struct {
        const char* text;
        int words;
        std::vector<std::int32_t> survivors;
    } cases[] = {
        {"oil", 1, {1, 2, 4}},            // after "_", and a later occurrence after a blank
        {"OIL PRE", 2, {1, 2}},           // the text is lower-cased
        {"pressure oil", 2, {1, 2}},      // words in any order
        {"oil  pre", 3, {1, 2}},          // two blanks give an empty word, which keeps all
        {" ", 2, {1, 2, 3, 4, 5, 6}},     // blanks only: empty words
        {"assigned", 1, {5}},             // the suffix is searched too
        {"allocated", 1, {}},             // after "(": no word start
        {"gear\tbox", 2, {6}},            // any white space separates
        {"x", 1, {}},
    };
    for (const auto& c : cases) {
        ObjectStringList result{{QStringLiteral("stale"), 99}};
        EXPECT_EQ(SearchByWordStarts(Lines(), QString::fromLatin1(c.text), result), c.words) << c.text;
        EXPECT_EQ(Objects(result), c.survivors) << c.text;
    }
}

TEST(SearchByWordStarts, AnEmptyTextHasNoWordsAndEmptiesTheResult)
{
    ObjectStringList result{{QStringLiteral("stale"), 99}};
    EXPECT_EQ(SearchByWordStarts(Lines(), QString(), result), 0);
    EXPECT_TRUE(result.empty());
}

TEST(SearchByWordStarts, SurvivorsKeepTheirTextAndOrder)
{
    ObjectStringList result;
    SearchByWordStarts(Lines(), QStringLiteral("pressure"), result);
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0].Text, QStringLiteral("Oil Pressure"));
    EXPECT_EQ(result[1].Text, QStringLiteral("Fuel_Oil Pressure"));
    EXPECT_EQ(result[2].Text, QStringLiteral("Boil Pressure"));
}

} // namespace

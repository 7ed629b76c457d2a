#include "calibration/hot_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(HotKeys, PicksConsonantsFirstThenVowels)
{
    std::set<char> used;
    EXPECT_EQ(PickUniqueHotKey(used, "Off"), "O&ff");
    EXPECT_EQ(used, (std::set<char> {'F', 'f'}));
    EXPECT_EQ(PickUniqueHotKey(used, "On"), "&On");
    EXPECT_EQ(PickUniqueHotKey(used, "Off"), "Off");
    EXPECT_EQ(PickUniqueHotKey(used, "Low :"), "&Low :");
}

TEST(HotKeys, PoorCharactersAndShortCaptionsGetNone)
{
    std::set<char> used;
    EXPECT_EQ(PickUniqueHotKey(used, "gyp"), "gyp");
    EXPECT_EQ(PickUniqueHotKey(used, "X"), "X");
    EXPECT_EQ(PickUniqueHotKey(used, ""), "");
    EXPECT_TRUE(used.empty());
}

TEST(HotKeys, RegisteredAcceleratorsAreAvoided)
{
    EXPECT_EQ(GetCaptionHotKey("&Help"), 'H');
    EXPECT_EQ(GetCaptionHotKey("OK"), 0);
    EXPECT_EQ(GetCaptionHotKey("A&&B"), 'B');
    std::set<char> used;
    RegisterCaptionHotKey(used, "OK");
    RegisterCaptionHotKey(used, "Cancel");
    EXPECT_TRUE(used.empty());
    RegisterCaptionHotKey(used, "&Help");
    EXPECT_EQ(PickUniqueHotKey(used, "Hold"), "Ho&ld");
}

} // namespace

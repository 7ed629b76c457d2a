#include "config/config_file_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct ExtensionCase {
    const char* letter;
    const char* extension;
    bool accepted;
    std::int32_t version;
};

class ConfigExtensionParse : public testing::TestWithParam<ExtensionCase> {};

TEST_P(ConfigExtensionParse, AcceptsOnlyDotLetterAndTwoDigits)
{
    const ExtensionCase& c = GetParam();
    std::int32_t version = -1;
    EXPECT_EQ(ParseConfigVersionFromExtension(c.letter, c.extension, &version), c.accepted) << c.extension;
    EXPECT_EQ(version, c.accepted ? c.version : -1) << c.extension;
    EXPECT_EQ(ParseConfigVersionFromExtension(c.letter, c.extension, nullptr), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConfigExtensionParse,
    testing::Values(ExtensionCase{"K", ".k17", true, 170}, ExtensionCase{"K", ".K17", true, 170},
                    ExtensionCase{"K", ".K10", true, 100}, ExtensionCase{"K", ".K00", true, 0},
                    ExtensionCase{"K", ".K99", true, 990}, ExtensionCase{"R", ".R56", true, 560},
                    ExtensionCase{"U", ".u26", true, 260}, ExtensionCase{"N", ".N16", true, 160},
                    ExtensionCase{"K", ".K1", false, 0}, ExtensionCase{"K", ".KX7", false, 0},
                    ExtensionCase{"K", ".K1X", false, 0}, ExtensionCase{"K", ".R56", false, 0},
                    ExtensionCase{"K", "K17", false, 0}, ExtensionCase{"K", "xK17", false, 0},
                    ExtensionCase{"K", ".K123", false, 0}, ExtensionCase{"K", "", false, 0},
                    ExtensionCase{"K", ".", false, 0}, ExtensionCase{"K", ".K-1", false, 0},
                    ExtensionCase{"K", ".dbc", false, 0}, ExtensionCase{"", ".17", false, 0}));

TEST(ConfigFileName, BuildsVersionedNamesAndPatterns)
{
    EXPECT_EQ(ConfigVersionedName("K", 17), "K17");
    EXPECT_EQ(ConfigVersionedName("R", 56), "R56");
    EXPECT_EQ(ConfigVersionedName("K", -3), "K-3");
    EXPECT_EQ(ConfigVersionPattern("K"), "K??");
    EXPECT_EQ(ConfigFileTitle(), "KVR Configuration");

    // A built name reads back as the version it was built for.
    std::int32_t version = 0;
    ASSERT_TRUE(ParseConfigVersionFromExtension("K", "." + ConfigVersionedName("K", 16), &version));
    EXPECT_EQ(version, 160);
}

TEST(ConfigFileName, ChangesOnlyTheLastNamesExtension)
{
    EXPECT_EQ(ChangeConfigFileExtension("/cfg/Race 1.K17", ".dbc"), "/cfg/Race 1.dbc");
    EXPECT_EQ(ChangeConfigFileExtension("/cfg/Race 1.K16", ".K17"), "/cfg/Race 1.K17");
    EXPECT_EQ(ChangeConfigFileExtension("/cfg.v2/Race", ".dbc"), "/cfg.v2/Race.dbc");
    EXPECT_EQ(ChangeConfigFileExtension("Race.2.K17", ".dbc"), "Race.2.dbc");
}

} // namespace

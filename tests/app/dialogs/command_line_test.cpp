#include "app/dialogs/command_line.h"

#include <gtest/gtest.h>

namespace {

struct ScanCase {
    const char* argument;
    std::vector<CommandSwitch> switches;
};

void PrintTo(const ScanCase& c, std::ostream* os)
{
    *os << '"' << c.argument << '"';
}

class SwitchScanner : public ::testing::TestWithParam<ScanCase> {};

TEST_P(SwitchScanner, FindsTheSwitchesOfOneArgument)
{
    const ScanCase& c = GetParam();
    EXPECT_EQ(ScanSwitches(c.argument), c.switches) << c.argument;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, SwitchScanner,
    ::testing::Values(
        ScanCase{"/s", {{'s', ""}}},
        ScanCase{"-S", {{'s', ""}}},
        // Several switches only when each has its own prefix.
        ScanCase{"/e/t", {{'e', ""}, {'t', ""}}},
        ScanCase{"-e/t", {{'e', ""}, {'t', ""}}},
        ScanCase{"/et", {{'e', ""}}},
        ScanCase{"/e-t/x", {{'e', ""}, {'t', ""}, {'x', ""}}},
        // The rest after c is the name, scanned on like any other rest.
        ScanCase{"/cbench", {{'c', "bench"}}},
        ScanCase{"/cMy Bench", {{'c', "My Bench"}}},
        ScanCase{"/c", {{'c', ""}}},
        ScanCase{"-c/x", {{'c', "/x"}, {'x', ""}}},
        // Unknown letters are still switches (they are skipped later).
        ScanCase{"/q", {{'q', ""}}},
        // Written in capitals or in second place "-log_unload" is the switch l.
        ScanCase{"-LOG_UNLOAD", {{'l', ""}}},
        ScanCase{"-log_unload", {{'l', ""}}},
        // No switch: too short, no prefix, or an absolute path.
        ScanCase{"/", {}},
        ScanCase{"-", {}},
        ScanCase{"", {}},
        ScanCase{"car.K16", {}},
        ScanCase{"/usr/nonexistent.K17", {}},
        ScanCase{"/srv/x.K17", {}},
        ScanCase{"/abs/car.K16", {}},
        ScanCase{"/e/tmp/car.K16", {}},
        ScanCase{"/cMy/Bench", {}},
        ScanCase{"//x", {}},
        // A relative path with a further "/" is scanned as the old scanner did.
        ScanCase{"-x/y", {{'x', ""}, {'y', ""}}}));

struct PathCase {
    const char* argument;
    bool path;
};

void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << '"' << c.argument << '"';
}

class PathArguments : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathArguments, TellsAbsolutePathsFromSwitchChains)
{
    EXPECT_EQ(IsPathArgument(GetParam().argument), GetParam().path) << GetParam().argument;
}

INSTANTIATE_TEST_SUITE_P(Arguments, PathArguments,
                         ::testing::Values(PathCase{"/usr/nonexistent.K17", true}, PathCase{"/srv/x.K17", true},
                                           PathCase{"/home/user/car.K16", true}, PathCase{"/e/t/", false},
                                           PathCase{"/e/t", false}, PathCase{"/e/t/s", false}, PathCase{"/x", false},
                                           PathCase{"/cbench", false}, PathCase{"-usr/x", false},
                                           PathCase{"car.K16", false}, PathCase{"/", false}));

struct StartCase {
    std::vector<std::string> arguments;
    std::string connection;
    bool endAfter;
    std::string file;
};

void PrintTo(const StartCase& c, std::ostream* os)
{
    for (const std::string& argument : c.arguments)
        *os << '"' << argument << "\" ";
}

class StartArguments : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartArguments, CollectConnectionEndAndFileName)
{
    const StartCase& c = GetParam();
    const CommandLineStart start = ScanStartArguments(c.arguments);
    EXPECT_EQ(start.ConnectionName, c.connection);
    EXPECT_EQ(start.EndAfterStartup, c.endAfter);
    EXPECT_EQ(start.ConfigFileName, c.file);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, StartArguments,
    ::testing::Values(
        StartCase{{}, "", false, ""},
        StartCase{{"car.K16", "/s"}, "", false, "car.K16"},
        // Once a switch was met no argument is the file name.
        StartCase{{"/s", "car.K16"}, "", false, ""},
        StartCase{{"/s", "/abs/car.K16"}, "", false, ""},
        // Only the first argument without a switch counts.
        StartCase{{"a.K16", "b.K16"}, "", false, "a.K16"},
        // A path before the first switch is the file name, whether or not it exists.
        StartCase{{"/usr/nonexistent.K17"}, "", false, "/usr/nonexistent.K17"},
        StartCase{{"/srv/x.K17", "/x"}, "", true, "/srv/x.K17"},
        StartCase{{"/cbench", "/x"}, "bench", true, ""},
        StartCase{{"/cfirst", "/csecond"}, "second", false, ""},
        StartCase{{"-c/x"}, "/x", true, ""},
        StartCase{{"/X", "car.K16"}, "", true, ""}));

TEST(CommandLine, ArgumentsBecomeWindows1252Texts)
{
    const std::vector<std::string> texts = ToAnsiArguments({QStringLiteral("/cB\u00e4nk"), QStringLiteral("car.K16")});
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], std::string("/cB\xe4nk"));
    EXPECT_EQ(ScanSwitches(texts[0]), (std::vector<CommandSwitch>{{'c', "B\xe4nk"}}));
}

} // namespace

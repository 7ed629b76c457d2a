#include "platform/child_process.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Strings = std::vector<std::string>;

struct SplitCase {
    const char* name;
    std::string commandLine;
    Strings arguments;
};

class SplitCommandLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, Splits)
{
    EXPECT_EQ(SplitCommandLine(GetParam().commandLine), GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLineTest,
    ::testing::Values(
        SplitCase{"Empty", "", {}},
        SplitCase{"BlanksOnly", " \t ", {}},
        SplitCase{"BlanksAndTabsSeparate", "  prog a\t b  ", {"prog", "a", "b"}},
        SplitCase{"QuotedProgramWithBlanks", "\"C:\\Program Files\\plink.exe\" -v", {"C:\\Program Files\\plink.exe", "-v"}},
        SplitCase{"ProgramNameTakesNoEscapes", "\"dir\\\\\" x", {"dir\\\\", "x"}},
        SplitCase{"QuotesGroup", "p \"a b\" c", {"p", "a b", "c"}},
        SplitCase{"QuotesInsideAWord", "p a\"b c\"d", {"p", "ab cd"}},
        SplitCase{"BackslashesLiteral", "p a\\\\b c:\\x\\", {"p", "a\\\\b", "c:\\x\\"}},
        SplitCase{"EscapedQuote", "p a\\\"b", {"p", "a\"b"}},
        SplitCase{"EvenBackslashesBeforeQuote", "p \"a\\\\\" b", {"p", "a\\", "b"}},
        SplitCase{"OddBackslashesBeforeQuote", "p a\\\\\\\"b", {"p", "a\\\"b"}},
        SplitCase{"DoubledQuoteInsideQuotes", "p \"a\"\"b\"", {"p", "a\"b"}},
        SplitCase{"EmptyQuotedArgument", "p \"\" x", {"p", "", "x"}},
        SplitCase{"UnterminatedQuote", "p \"a b", {"p", "a b"}},
        SplitCase{"ShellCharactersAreText", "p a;b $(x) `y` 'z' |&><*", {"p", "a;b", "$(x)", "`y`", "'z'", "|&><*"}},
        SplitCase{"NewlineIsText", "p a\nb", {"p", "a\nb"}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(ChildProcessTest, MissingProgramGivesAReason)
{
    ChildProcess process;
    EXPECT_FALSE(process.Start({"/nonexistent/kvr-no-such-program"}));
    EXPECT_FALSE(process.ErrorText().empty());
    int exitCode = 0;
    EXPECT_FALSE(process.GetExitCode(exitCode));
    EXPECT_FALSE(process.Start({}));
}

TEST(ChildProcessTest, InterruptWakesABlockedRead)
{
    ChildProcess process;
    ASSERT_TRUE(process.Start({"sleep", "60"}));
    auto reading = std::async(std::launch::async, [&] {
        char buffer[16];
        return process.Read(ChildProcess::Stream::Output, buffer, sizeof buffer);
    });
    EXPECT_EQ(reading.wait_for(100ms), std::future_status::timeout);
    process.Interrupt();
    ASSERT_EQ(reading.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(reading.get(), 0);
    EXPECT_FALSE(process.WaitForExit(10s)); // interrupted waits return at once
}

TEST(ChildProcessTest, ReadAfterInterruptDeliversWhatIsLeftThenEnds)
{
    ChildProcess process;
    ASSERT_TRUE(process.Start({"printf", "left"}));
    ASSERT_TRUE(process.WaitForExit(10s));
    process.Interrupt();
    char buffer[16];
    const long count = process.Read(ChildProcess::Stream::Output, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, count > 0 ? static_cast<std::size_t>(count) : 0), "left");
    EXPECT_EQ(process.Read(ChildProcess::Stream::Output, buffer, sizeof buffer), 0);
}

TEST(ChildProcessTest, TerminateEndsTheWholeSessionWithTheGivenCode)
{
    ChildProcess process;
    // The shell's child would keep the pipe open if only the shell were ended.
    ASSERT_TRUE(process.Start({"sh", "-c", "sleep 60; echo late"}));
    EXPECT_FALSE(process.WaitForExit(50ms));
    process.Terminate(7);
    ASSERT_TRUE(process.WaitForExit(10s));
    int exitCode = 0;
    ASSERT_TRUE(process.GetExitCode(exitCode));
    EXPECT_EQ(exitCode, 7);
    char buffer[16];
    EXPECT_EQ(process.Read(ChildProcess::Stream::Output, buffer, sizeof buffer), 0); // end of stream
}

TEST(ChildProcessTest, ChildGetsNoOtherDescriptorsAndItsOwnSession)
{
    ChildProcess process;
    ASSERT_TRUE(process.Start({"sh", "-c", "echo fds=$(ls /proc/self/fd | wc -l) leader=$(( $(cut -d' ' -f6 /proc/$$/stat) == $$ ))"}));
    ASSERT_TRUE(process.WaitForExit(10s));
    std::string output;
    char buffer[256];
    long count;
    while ((count = process.Read(ChildProcess::Stream::Output, buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<std::size_t>(count));
    // 0, 1, 2 and the one ls opens on /proc/self/fd.
    EXPECT_EQ(output, "fds=4 leader=1\n");
}

} // namespace

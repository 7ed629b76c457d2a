/*
 * Runs real child processes and checks what their output, exit codes and time-outs look like from
 * outside. RecordingChild stores what the handlers receive on the worker threads, and the test
 * thread reads it back through locked copies or polls for it with a time bound. A typical test
 * starts a child, waits for its termination, calls Stop and only then compares the output, since
 * the end of the child can be reported before its last text arrives. The codes expected besides
 * real exit codes are -1 for a child killed by a signal, -2 for a time-out and 1 for one ended by
 * Stop.
 */
#include "foundation/child_process_io.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Records what the handlers receive; they run on the worker threads.
class RecordingChild : public CRedirectChildProcessIO {
public:
    // Stop has to run here, not in the base destructor: by then the mutex and strings below would
    // be gone while a worker thread might still call a handler. Tests that have already called
    // Stop reach it a second time.
    ~RecordingChild() override { Stop(); }

    std::string Output() const { return Locked([this] { return m_output; }); }
    std::string ErrorOutput() const { return Locked([this] { return m_errorOutput; }); }
    std::vector<int> Terminations() const { return Locked([this] { return m_terminations; }); }
    std::vector<std::string> Started() const { return Locked([this] { return m_started; }); }
    std::size_t LargestChunk() const { return Locked([this] { return m_largestChunk; }); }
    bool AnyHandlerCalled() const
    {
        return Locked([this] { return !m_output.empty() || !m_errorOutput.empty() || !m_terminations.empty() || !m_started.empty(); });
    }

    bool WaitForTermination(std::chrono::milliseconds bound = 10s)
    {
        // The predicate takes the mutex anew on each poll, so the handlers can get in between.
        // Calling this with the mutex held would deadlock.
        return kvrtest::WaitFor([this] { return !Terminations().empty(); }, bound);
    }
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds bound = 10s)
    {
        return kvrtest::WaitFor([&] { return Output().find(text) != std::string::npos; }, bound);
    }

protected:
    void OnStarted(const std::string& commandLine) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_started.push_back(commandLine);
    }
    void OnOutput(const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_output += text;
        // Covers both streams, so a single value bounds the chunks of either.
        m_largestChunk = std::max(m_largestChunk, text.size());
    }
    void OnErrorOutput(const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_errorOutput += text;
        m_largestChunk = std::max(m_largestChunk, text.size());
    }
    void OnTerminated(int exitCode) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_terminations.push_back(exitCode);
    }

private:
    // The lambdas return by value, so the copy is made before the lock is released and the caller
    // never holds a reference into data that a worker is changing.
    template <typename F>
    std::invoke_result_t<F> Locked(F f) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return f();
    }

    mutable std::mutex m_mutex;
    std::string m_output;
    std::string m_errorOutput;
    std::vector<int> m_terminations;
    std::vector<std::string> m_started;
    std::size_t m_largestChunk = 0;
};

bool ProcessExists(pid_t pid)
{
    // Signal 0 delivers nothing and only checks the process. EPERM means it exists but belongs to
    // someone else. A child that has ended but was not yet waited for still counts as existing.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

TEST(CRedirectChildProcessIOTest, LineAndExitCodeZeroReachTheHandlers)
{
    RecordingChild child;
    const std::string commandLine = "sh -c \"echo hello\"";
    ASSERT_TRUE(child.Start(commandLine, 10, false));
    // Compared without waiting, so OnStarted must have run before Start returns.
    EXPECT_EQ(child.Started(), std::vector<std::string>{commandLine});

    ASSERT_TRUE(child.WaitForTermination());
    EXPECT_EQ(child.Terminations(), std::vector<int>{0});
    // A value no case expects, so an exit code that was never filled in cannot pass as 0.
    int exitCode = -99;
    ASSERT_TRUE(child.GetExitCode(exitCode));
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(kvrtest::WaitFor([&] { return !child.IsRunning(); }));
    child.Stop();
    EXPECT_EQ(child.Output(), "hello\n");
    EXPECT_EQ(child.ErrorOutput(), "");
}

// The name becomes part of the test's name, which googletest limits to letters, digits and
// underscores. The script is placed between double quotes on the command line, so it must not
// contain bare ones.
struct ExitCase {
    const char* name;
    std::string script;
    int exitCode;
    std::string output;
    std::string errorOutput;
};

class CRedirectChildProcessIOExitTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(CRedirectChildProcessIOExitTest, ReportsTheExitCode)
{
    const ExitCase& c = GetParam();
    RecordingChild child;
    ASSERT_TRUE(child.Start("sh -c \"" + c.script + "\"", 10, false));
    ASSERT_TRUE(child.WaitForTermination());
    ASSERT_TRUE(kvrtest::WaitFor([&] { return !child.IsRunning(); }));
    child.Stop();
    EXPECT_EQ(child.Terminations(), std::vector<int>{c.exitCode});
    int exitCode = -99;
    ASSERT_TRUE(child.GetExitCode(exitCode));
    EXPECT_EQ(exitCode, c.exitCode);
    EXPECT_EQ(child.Output(), c.output);
    EXPECT_EQ(child.ErrorOutput(), c.errorOutput);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CRedirectChildProcessIOExitTest,
    ::testing::Values(ExitCase{"Three", "exit 3", 3, "", ""},
                      ExitCase{"ErrorStreamApart", "echo out; echo oops >&2; exit 255", 255, "out\n", "oops\n"},
                      // No exit code to read: the child was killed by a signal.
                      ExitCase{"KilledBySignal", "kill -9 $$", -1, "", ""}),
    [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

TEST(CRedirectChildProcessIOTest, SilentChildTimesOutAndStopEndsIt)
{
    RecordingChild child;
    // With exec the sleep takes over the shell's process and keeps its id. The number printed is
    // thus the process that Stop has to end, and no grandchild is left over.
    ASSERT_TRUE(child.Start("sh -c \"echo $$; exec sleep 60\"", 1, false));
    // Waiting for the line end makes sure the whole number has arrived before it is parsed.
    ASSERT_TRUE(child.WaitForOutput("\n"));
    const pid_t pid = std::stoi(child.Output());

    ASSERT_TRUE(child.WaitForTermination());
    EXPECT_EQ(child.Terminations(), std::vector<int>{-2});
    EXPECT_FALSE(child.IsRunning());
    int exitCode = 0;
    ASSERT_TRUE(child.GetExitCode(exitCode));
    EXPECT_EQ(exitCode, -2);
    // Timing out decides the outcome but leaves the child to Stop.
    EXPECT_TRUE(ProcessExists(pid));

    // Ending the child afterwards must neither change the stored -2 nor report a second
    // termination.
    child.Stop();
    EXPECT_FALSE(ProcessExists(pid));
    ASSERT_TRUE(child.GetExitCode(exitCode));
    EXPECT_EQ(exitCode, -2);
    EXPECT_EQ(child.Terminations().size(), 1u);
}

TEST(CRedirectChildProcessIOTest, TimeOutOfZeroDecidesAtOnce)
{
    RecordingChild child;
    ASSERT_TRUE(child.Start("sleep 60", 0, false));
    // The bound is far below the 60 seconds of the sleep, so only the time-out can satisfy it.
    ASSERT_TRUE(child.WaitForTermination(3s));
    EXPECT_EQ(child.Terminations(), std::vector<int>{-2});
    EXPECT_FALSE(child.IsRunning());
}

TEST(CRedirectChildProcessIOTest, SteadyOutputOutlivesTheTimeOut)
{
    RecordingChild child;
    // About 2.4 s in all against a time-out of 1 s without output.
    ASSERT_TRUE(child.Start("sh -c \"for i in 1 2 3 4 5 6 7 8 9 10 11 12; do printf .; sleep 0.2; done\"", 1, false));
    // Each dot starts the waiting time afresh, and the gaps of about 0.2 s stay well below the
    // limit. The dots come without line ends, so output must count before a line is complete.
    ASSERT_TRUE(child.WaitForTermination(20s));
    EXPECT_EQ(child.Terminations(), std::vector<int>{0});
    child.Stop();
    EXPECT_EQ(child.Output(), std::string(12, '.'));
}

TEST(CRedirectChildProcessIOTest, MissingProgramDoesNotStart)
{
    for (const std::string commandLine : {"/nonexistent/kvr-no-such-program", "kvr-no-such-program-on-path --x", "", "   "}) {
        SCOPED_TRACE(commandLine);
        RecordingChild child;
        EXPECT_FALSE(child.Start(commandLine, 10, false));
        // A failed GetExitCode must leave the variable alone, which the 123 shows.
        int exitCode = 123;
        EXPECT_FALSE(child.GetExitCode(exitCode));
        EXPECT_EQ(exitCode, 123);
        EXPECT_FALSE(child.IsRunning());
        // Stop has to be harmless on a child that never started.
        child.Stop();
        EXPECT_FALSE(child.AnyHandlerCalled());
    }
}

TEST(CRedirectChildProcessIOTest, ChildWaitingForInputRunsUntilStop)
{
    RecordingChild child;
    // The input must be held open: if it were closed, read would return at once and a line
    // starting with "got" would follow.
    ASSERT_TRUE(child.Start("sh -c \"echo ready; read line; echo got $line\"", 60, false));
    ASSERT_TRUE(child.WaitForOutput("ready\n"));
    // Nothing is ever written to its input, so it is still waiting.
    EXPECT_FALSE(kvrtest::WaitFor([&] { return !child.IsRunning(); }, 300ms));
    int exitCode = 0;
    EXPECT_FALSE(child.GetExitCode(exitCode));

    child.Stop();
    EXPECT_FALSE(child.IsRunning());
    ASSERT_TRUE(child.GetExitCode(exitCode));
    EXPECT_EQ(exitCode, 1); // ended by Stop
    EXPECT_EQ(child.Output(), "ready\n");
}

TEST(CRedirectChildProcessIOTest, LargeOutputArrivesWholeInChunks)
{
    RecordingChild child;
    // 300000 bytes are more than a pipe usually holds, so the child can finish only if the output
    // is read while it runs. In chunks of at most 4096 bytes this takes at least 74 handler calls.
    ASSERT_TRUE(child.Start("sh -c \"head -c 300000 /dev/zero | tr '\\0' x\"", 10, false));
    // The owner's pattern: wait while it runs, then stop at once; output still
    // in the pipe must not be lost.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return !child.IsRunning(); }));
    child.Stop();
    EXPECT_EQ(child.Output(), std::string(300000, 'x'));
    EXPECT_LE(child.LargestChunk(), 4096u);
    int exitCode = -99;
    ASSERT_TRUE(child.GetExitCode(exitCode));
    EXPECT_EQ(exitCode, 0);
}

TEST(CRedirectChildProcessIOTest, StopEndsWhileAGrandchildHoldsTheOutput)
{
    RecordingChild child;
    // The child ends at once; the sleep it leaves behind keeps the pipes open.
    ASSERT_TRUE(child.Start("sh -c \"sleep 60 & echo $!\"", 10, false));
    ASSERT_TRUE(child.WaitForTermination());
    ASSERT_TRUE(child.WaitForOutput("\n"));
    // The shell prints the id of the sleep so that the test can end it itself afterwards;
    // otherwise it would linger for up to a minute.
    const pid_t grandchild = std::stoi(child.Output());
    EXPECT_EQ(child.Terminations(), std::vector<int>{0});
    child.Stop(); // returns: the readers do not wait for the grandchild
    EXPECT_FALSE(child.IsRunning());
    ::kill(grandchild, SIGKILL);
}

TEST(CRedirectChildProcessIOTest, ArgumentsReachTheChildUnchangedWithoutAShell)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // No case may create this file. It would appear if a shell got to interpret one of the touch
    // commands or the redirection.
    const QString marker = dir.filePath("ran");
    const std::string m = marker.toStdString();

    struct Case {
        std::string written; // as it stands on the command line
        std::string received;
    };
    // Only double quotes group, and a backslash keeps a quote inside them. Single quotes, $HOME
    // and %PATH% are plain characters, and an empty pair of quotes still makes an argument.
    const std::vector<Case> cases = {
        {"\"a;b\"", "a;b"},
        {"a;touch " + m, "a;touch"},
        {"\"$(touch " + m + ")\"", "$(touch " + m + ")"},
        {"\"`touch " + m + "`\"", "`touch " + m + "`"},
        {"\"say \\\"hi\\\"\"", "say \"hi\""},
        {"'single'", "'single'"},
        {"\"x|y&z>" + m + "\"", "x|y&z>" + m},
        {"%PATH%$HOME", "%PATH%$HOME"},
        {"\"\"", ""},
    };
    // printf writes each argument it is given as [argument].
    std::string commandLine = "printf \"[%s]\\n\"";
    std::string expected;
    for (const Case& c : cases) {
        commandLine += " " + c.written;
        expected += "[" + c.received + "]\n";
    }
    // The unquoted "a;touch" case splits at its space into two arguments, while the loop added one
    // line for it. The second line goes in right after the 10 characters of "[a;touch]" and its
    // line end.
    expected.insert(expected.find("[a;touch]\n") + 10, "[" + m + "]\n");

    RecordingChild child;
    ASSERT_TRUE(child.Start(commandLine, 10, false));
    ASSERT_TRUE(child.WaitForTermination());
    child.Stop();
    EXPECT_EQ(child.Terminations(), std::vector<int>{0});
    EXPECT_EQ(child.Output(), expected);
    EXPECT_FALSE(QFileInfo::exists(marker));
}

} // namespace

#include "firmware/memo_close.h"

#include "platform/exception.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// An operation made of a function, counting its runs.
class Operation : public IFormMemoCloseCallbackOperation {
public:
    explicit Operation(std::function<void(TFormMemoClose*)> work) : m_work(std::move(work)) {}
    void Run(TFormMemoClose* window) override
    {
        ++Runs;
        m_work(window);
        Ended = true;
    }
    int Runs = 0;
    bool Ended = false;

private:
    std::function<void(TFormMemoClose*)> m_work;
};

Lines LinesOf(TFormMemoClose& window)
{
    Lines lines;
    for (int i = 0; i < window.GetLineCount(); ++i)
        lines.push_back(window.GetLine(i));
    return lines;
}

// Shows the window (not modally), lets its operation run and waits, with a
// bound, until the operation has ended.
void RunWindow(TFormMemoCloseWithCallback& window, Operation& operation)
{
    window.show();
    EXPECT_EQ(operation.Runs, 0) << "the operation waits for its posted message";
    ASSERT_TRUE(kvrtest::WaitFor([&] { return operation.Ended; }, std::chrono::seconds(30)));
}

// Runs one command line in a fresh window; gives its result and lines.
struct ChildRun {
    bool result = false;
    Lines lines;
};

ChildRun RunChild(const std::string& commandLine, int timeOut = TFormMemoCloseWithCallback::kDefaultChildTimeOut)
{
    ChildRun run;
    Operation operation([&](TFormMemoClose* window) { run.result = window->RunChildProcess(commandLine); });
    TFormMemoCloseWithCallback window(nullptr, &operation, "Child");
    window.SetChildTimeOut(timeOut);
    RunWindow(window, operation);
    run.lines = LinesOf(window);
    return run;
}

TEST(MemoCloseWithCallback, DesignedComponents)
{
    TFormMemoCloseWithCallback window(nullptr, nullptr, "System Log \xB0");
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("System Log \u00B0"));
    EXPECT_EQ(window.width(), 599);
    EXPECT_EQ(window.height(), 392);
    auto* memo = window.findChild<QPlainTextEdit*>("MemoOutput");
    auto* panel = window.findChild<QWidget*>("PanelButtons");
    auto* close = window.findChild<QPushButton*>("ButtonClose");
    ASSERT_TRUE(memo && panel && close);
    EXPECT_EQ(memo->geometry(), QRect(8, 8, 583, 337));
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(memo->font().family(), "Courier New");
    EXPECT_EQ(panel->height(), 39);
    EXPECT_EQ(panel->geometry().bottom(), 391);
    EXPECT_EQ(close->text(), "&Close");
    EXPECT_EQ(close->size(), QSize(75, 25));
    EXPECT_EQ(window.GetLineCount(), 0);
}

TEST(MemoCloseWithCallback, LineOperations)
{
    TFormMemoCloseWithCallback window(nullptr, nullptr, "Lines");
    window.AddLine("first");
    window.AddLine("");
    window.AddLine("third \x80");
    EXPECT_EQ(LinesOf(window), Lines({"first", "", "third \x80"}));
    window.SetLine(1, "second");
    EXPECT_EQ(LinesOf(window), Lines({"first", "second", "third \x80"}));
    EXPECT_EQ(window.GetLine(7), "") << "no such line";
    window.Clear();
    EXPECT_EQ(window.GetLineCount(), 0);
    window.SetLine(0, "only");
    EXPECT_EQ(LinesOf(window), Lines({"only"})) << "an empty window has room for its first line";
}

TEST(MemoCloseWithCallback, NonZeroExitCodeIsReported)
{
    const ChildRun run = RunChild("/bin/sh -c \"exit 3\"");
    EXPECT_FALSE(run.result);
    EXPECT_EQ(run.lines, Lines({"ERROR: Return value was 3 expected 0."}));
}

TEST(MemoCloseWithCallback, SilentChildTimesOut)
{
    const ChildRun run = RunChild("/bin/sh -c \"exec sleep 60\"", 1);
    EXPECT_FALSE(run.result);
    EXPECT_EQ(run.lines, Lines({"ERROR: Timed out while waiting for child."}));
}

TEST(MemoCloseWithCallback, ChildThatKeepsTalkingOutlivesTheInactivityLimit)
{
    // About three seconds of output, one line in every half second, against a
    // one-second limit.
    const ChildRun run = RunChild(
        "/bin/sh -c \"for i in 1 2 3 4 5 6; do echo tick$i; sleep 0.5; done\"", 1);
    EXPECT_TRUE(run.result);
    EXPECT_EQ(run.lines, Lines({"tick1", "tick2", "tick3", "tick4", "tick5", "tick6", ""}));
}

TEST(MemoCloseWithCallback, OutputSplitMidLineMakesOneLine)
{
    const ChildRun run = RunChild("/bin/sh -c \"printf abc; sleep 0.3; printf 'def\\n'\"");
    EXPECT_TRUE(run.result);
    EXPECT_EQ(run.lines, Lines({"abcdef", ""}));
}

TEST(MemoCloseWithCallback, OutputAndErrorBothReachTheWindow)
{
    const ChildRun run = RunChild("/bin/sh -c \"echo to-out; sleep 0.2; echo to-err >&2\"");
    EXPECT_TRUE(run.result);
    EXPECT_EQ(run.lines, Lines({"to-out", "to-err", ""}));
}

TEST(MemoCloseWithCallback, ProgramThatCannotStart)
{
    const ChildRun run = RunChild("/nonexistent/kvr-no-such-tool --version");
    EXPECT_FALSE(run.result);
    EXPECT_EQ(run.lines, Lines({"ERROR: Could not spawn process. Please check your installation."}));
}

TEST(MemoCloseWithCallback, ArgumentsAreNotReadByAShell)
{
    // A semicolon in an argument is text, not a second command.
    const ChildRun run = RunChild("/bin/echo \"a; exit 5\"");
    EXPECT_TRUE(run.result);
    EXPECT_EQ(run.lines, Lines({"a; exit 5", ""}));
}

ChildRun RunArguments(const std::vector<std::string>& arguments, int silence)
{
    ChildRun run;
    Operation operation([&](TFormMemoClose* window) { run.result = window->RunChildProcess(arguments, silence); });
    TFormMemoCloseWithCallback window(nullptr, &operation, "Child");
    RunWindow(window, operation);
    run.lines = LinesOf(window);
    return run;
}

TEST(MemoCloseWithCallback, ArgumentListAndItsSilenceLimit)
{
    // Each argument arrives as it is: quotes and backslashes are not read.
    ChildRun run = RunArguments({"/bin/echo", "a \"b\" c", "d\\e"}, 120);
    EXPECT_TRUE(run.result);
    EXPECT_EQ(run.lines, Lines({"a \"b\" c d\\e", ""}));

    run = RunArguments({"/bin/sh", "-c", "exec sleep 60"}, 1);
    EXPECT_FALSE(run.result);
    EXPECT_EQ(run.lines, Lines({"ERROR: Timed out while waiting for child."}));

    // Without a limit a child silent for longer than a second still ends by itself.
    run = RunArguments({"/bin/sh", "-c", "sleep 2.5; exit 4"}, 0);
    EXPECT_FALSE(run.result);
    EXPECT_EQ(run.lines, Lines({"ERROR: Return value was 4 expected 0."}));

    run = RunArguments({"/nonexistent/kvr-no-such-tool"}, 120);
    EXPECT_EQ(run.lines, Lines({"ERROR: Could not spawn process. Please check your installation."}));
}

TEST(MemoCloseWithCallback, SeveralChildrenShareTheWindow)
{
    std::vector<bool> results;
    Operation operation([&](TFormMemoClose* window) {
        window->AddLine("Copying");
        results.push_back(window->RunChildProcess("/bin/sh -c \"echo; echo one\""));
        results.push_back(window->RunChildProcess("/bin/sh -c \"echo two; exit 1\""));
        window->AddLine("Done");
    });
    TFormMemoCloseWithCallback window(nullptr, &operation, "Firmware Upgrade");
    RunWindow(window, operation);
    EXPECT_EQ(results, std::vector<bool>({true, false}));
    EXPECT_EQ(LinesOf(window),
              Lines({"Copying", "one", "two", "", "ERROR: Return value was 1 expected 0.", "Done"}));
    window.grab().save(kvrtest::ArtefactPath("memo_close_with_callback.png"));
}

TEST(MemoCloseWithCallback, CannotCloseWhileTheOperationRuns)
{
    bool closedWhileRunning = true;
    bool closeEnabledWhileRunning = true;
    Operation operation([&](TFormMemoClose* window) {
        auto* self = static_cast<TFormMemoCloseWithCallback*>(window);
        closeEnabledWhileRunning = self->ButtonClose->isEnabled();
        QCloseEvent request; // Alt+F4
        QCoreApplication::sendEvent(window, &request);
        closedWhileRunning = request.isAccepted() || !window->isVisible();
        window->reject(); // Escape
        closedWhileRunning = closedWhileRunning || !window->isVisible();
    });
    TFormMemoCloseWithCallback window(nullptr, &operation, "Busy");
    RunWindow(window, operation);
    EXPECT_FALSE(closeEnabledWhileRunning);
    EXPECT_FALSE(closedWhileRunning);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.ButtonClose->isEnabled());
    EXPECT_TRUE(window.close()) << "closing works once the operation has ended";
}

TEST(MemoCloseWithCallback, CloseButtonEndsTheModalRun)
{
    Operation operation([](TFormMemoClose* window) { window->AddLine("Retrieved."); });
    TFormMemoCloseWithCallback window(nullptr, &operation, "Done");
    window.open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return operation.Ended; }));
    window.ButtonClose->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), 1);
}

TEST(MemoCloseWithCallback, CloseWhenDoneClosesAfterTheOperation)
{
    Operation operation([](TFormMemoClose* window) {
        window->AddLine("ok");
        window->CloseWhenDone();
        EXPECT_TRUE(window->isVisible()) << "not before the operation has returned";
    });
    TFormMemoCloseWithCallback window(nullptr, &operation, "Auto");
    RunWindow(window, operation);
    EXPECT_TRUE(kvrtest::WaitFor([&] { return !window.isVisible(); }));
}

TEST(MemoCloseWithCallback, RunsOnceOnTheFirstShowing)
{
    Operation operation([](TFormMemoClose*) {});
    TFormMemoCloseWithCallback window(nullptr, &operation, "Once");
    RunWindow(window, operation);
    window.hide();
    window.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(operation.Runs, 1);
}

TEST(MemoCloseWithCallback, FailingOperationIsReportedAndTheWindowStays)
{
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    bool reached = false;
    Operation operation([&](TFormMemoClose* window) {
        window->AddLine("Connecting");
        reached = true;
        throw Exception(std::string("Connection refused"));
    });
    TFormMemoCloseWithCallback window(nullptr, &operation, "Failing");
    window.show();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return reached && !prompts.Asked().empty(); }));
    EXPECT_EQ(prompts.Last().Text, "Connection refused");
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.ButtonClose->isEnabled());
    EXPECT_EQ(LinesOf(window), Lines({"Connecting"}));
}

// ---- moving output into the window -------------------------------------------

TEST(SynchronizeToMemo, CharactersContinueAndBreakLines)
{
    struct Case {
        Lines before;
        std::vector<std::string> chunks;
        Lines after;
    };
    const Case cases[] = {
        {{}, {"abc", "def\n"}, {"abcdef", ""}},
        {{}, {"a\r\nb"}, {"a", "", "b"}},
        {{}, {"\n\n"}, {"", "", ""}},
        {{"Uploading", "pro"}, {"gress 50%\rprogress 100%\n"}, {"Uploading", "progress 50%", "progress 100%", ""}},
    };
    for (const Case& c : cases) {
        TFormMemoCloseWithCallback window(nullptr, nullptr, "Flush");
        for (const std::string& line : c.before)
            window.AddLine(line);
        CSynchronizeToMemo synchronize(&window);
        for (const std::string& chunk : c.chunks)
            synchronize.Append(chunk);
        EXPECT_EQ(LinesOf(window), c.after) << (c.chunks.empty() ? "" : c.chunks.front());
    }
}

TEST(SynchronizeToMemo, ReaderThreadWaitsForTheGuiThread)
{
    TFormMemoCloseWithCallback window(nullptr, nullptr, "Thread");
    CSynchronizeToMemo synchronize(&window);
    std::atomic<int> appended{0};
    std::thread reader([&] {
        synchronize.Append("abc");
        appended = 1;
        synchronize.Append("def\n");
        appended = 2;
    });
    const bool done = kvrtest::WaitFor([&] { return appended == 2; });
    reader.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(LinesOf(window), Lines({"abcdef", ""}));
}

// ---- the long message box ----------------------------------------------------

} // namespace

/*
 * Checks how the shell's config check reporter turns check results into prompts, quiet answers and
 * captions. The fixture installs its own reporter before each test and puts the previous one back
 * afterwards. ScriptedPrompts stands in for the user: it hands out prepared answers in order and
 * records each request for comparison. Quiet mode and the application title outlive a single test,
 * so whatever a test changes has to be restored.
 */
#include "app/config_check_reporter.h"

#include "app/application.h"
#include "app/error_handler.h"
#include "app/progress_simple.h"
#include "app/read_device_config.h"
#include "channels/dictionary/filer_messages.h"
#include "foundation/prompt.h"
#include "tests/support/scripted_prompts.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

// The shell's reporter installed as main installs it, normal error mode.
class ShellCheckReporter : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetFilerQuietMode([] { return true; }, [](const QString&) {});
        m_previous = SetConfigCheckReporter(&m_reporter);
        BeginQuietErrors();
        EndQuietErrors();
    }
    void TearDown() override
    {
        // The quiet mode test leaves quiet mode on when it ends, so it is switched off here.
        BeginQuietErrors();
        EndQuietErrors();
        SetConfigCheckReporter(m_previous);
    }

    static int ProgressWindows()
    {
        // allWidgets also lists hidden widgets, so a window that was created but not shown is
        // counted too.
        int count = 0;
        for (QWidget* widget : QApplication::allWidgets())
            if (qobject_cast<TFormProgressSimple*>(widget) != nullptr)
                ++count;
        return count;
    }

    CShellConfigCheckReporter m_reporter;
    // Put back in TearDown, because m_reporter dies with the fixture and must not stay installed.
    IConfigCheckReporter* m_previous = nullptr;
};

} // namespace

TEST_F(ShellCheckReporter, CheckMessagesGoThroughThePromptSeam)
{
    ASSERT_EQ(&GetConfigCheckReporter(), &m_reporter);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK).Then(IDNO);
    IConfigCheckReporter& reporter = GetConfigCheckReporter();
    EXPECT_FALSE(reporter.IsQuietErrors());
    EXPECT_EQ(reporter.ShowErrorMessage("Too much.", "Too much logging", MB_OK | MB_ICONERROR), IDOK);
    // The final IDYES is the answer for quiet mode. Here a prompt is shown, so the scripted IDNO
    // has to come back instead.
    EXPECT_EQ(reporter.ShowErrorMessageEx("Exceeds the maximum.", "Proceed anyway ?", "Too much logging",
                                          MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, IDYES),
              IDNO);
    ASSERT_EQ(prompts.Asked().size(), 2u);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Too much."));
    EXPECT_EQ(prompts.Asked()[0].Caption, QStringLiteral("Too much logging"));
    EXPECT_EQ(prompts.Asked()[0].Flags, unsigned{MB_OK | MB_ICONERROR});
    EXPECT_EQ(prompts.Asked()[1].Text, QStringLiteral("Exceeds the maximum.\r\n\r\nProceed anyway ?"));
    EXPECT_EQ(prompts.Asked()[1].Flags, unsigned{MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2});
}

TEST_F(ShellCheckReporter, QuietModeOfTheErrorHandlerAnswersChecksWithoutAPrompt)
{
    kvrtest::ScriptedPrompts prompts; // no script: a prompt fails the test
    ASSERT_TRUE(BeginQuietErrors());
    IConfigCheckReporter& reporter = GetConfigCheckReporter();
    EXPECT_TRUE(reporter.IsQuietErrors());
    // IDYES comes from the last argument, although MB_DEFBUTTON2 makes No the default button. Only
    // the first text is kept as a quiet message; the question is left out.
    EXPECT_EQ(reporter.ShowErrorMessageEx("Exceeds the maximum.", "Proceed anyway ?", "Too much logging",
                                          MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, IDYES),
              IDYES);
    EXPECT_EQ(GetQuietMessages(), QStringList({"Exceeds the maximum."}));
}

TEST_F(ShellCheckReporter, CaptionIsTheApplicationTitleWithoutAMainWindow)
{
    const QString previous = Application().Title();
    Application().SetTitle(QStringLiteral("Logger Manager"));
    EXPECT_EQ(m_reporter.MainWindowCaption(), QStringLiteral("Logger Manager"));
    // The checks above use EXPECT, so a mismatch still reaches this restore.
    Application().SetTitle(previous);
}

TEST_F(ShellCheckReporter, ReadingWithoutAReaderSaysSoAndShowsNoProgressWindow)
{
    kvrtest::ScriptedPrompts prompts;
    // Starts at -1 so that a callback that did not run cannot pass for a count of zero.
    int windowsDuringPrompt = -1;
    prompts.Then([&](const PromptRequest&) {
        windowsDuringPrompt = ProgressWindows();
        return IDOK;
    });
    CDeviceConfigT<Dev_WFT>* result = nullptr;
    EXPECT_FALSE(ReadDeviceConfigWithProgress(result));
    EXPECT_EQ(result, nullptr);
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("CDeviceConfigHelper::CreateConfigReader is not available yet."));
    EXPECT_EQ(prompts.Last().Flags, unsigned{MB_OK | MB_ICONERROR});
    EXPECT_EQ(windowsDuringPrompt, 0);
    EXPECT_EQ(ProgressWindows(), 0);
}

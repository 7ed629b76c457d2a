/*
 * Checks error reports in both modes: quiet mode collects the text and returns a fixed answer
 * without asking, while normal mode asks through the prompt seam and returns what was chosen. The
 * mode and the messages belong to one reporter shared by the whole process, so the fixture resets
 * them before and after each test.
 */
#include "app/dialogs/error_handler.h"

#include "foundation/prompt.h"
#include "tests/support/scripted_prompts.h"

#include <gtest/gtest.h>

namespace {

// Every case starts in normal mode with nothing collected.
class ErrorHandlerTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        // Ending clears the messages only when quiet mode is on. Beginning first makes sure of
        // that, so messages added in normal mode are dropped too.
        BeginQuietErrors();
        EndQuietErrors();
    }
};

TEST_F(ErrorHandlerTest, QuietReportsShowNothingAndGiveTheQuietAnswer)
{
    kvrtest::ScriptedPrompts prompts; // no script: any prompt fails the test
    ASSERT_TRUE(BeginQuietErrors());
    EXPECT_TRUE(IsQuietErrors());

    EXPECT_EQ(ShowErrorMessage("Cannot open the port", "Error", MB_OK | MB_ICONERROR), IDOK);
    // The last argument is the quiet answer and comes back unchanged.
    EXPECT_EQ(ShowErrorMessageEx("Not all devices halted", "Continue anyway ?", "Send",
                                 MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, IDNO),
              IDNO);
    EXPECT_EQ(ShowErrorMessageEx("Overwrite?", "detail", "Save", MB_YESNOCANCEL, IDCANCEL), IDCANCEL);

    // Only the texts are collected: no detail, no caption.
    EXPECT_EQ(GetQuietMessages(),
              QStringList({"Cannot open the port", "Not all devices halted", "Overwrite?"}));
    EXPECT_TRUE(prompts.Asked().empty());
}

TEST_F(ErrorHandlerTest, CollectedMessagesAreSingleLines)
{
    struct Case {
        const char* text;
        const char* collected;
    };
    // A CR LF pair or a lone LF becomes one space, so two LFs give two spaces; a lone CR stays. An
    // empty text still takes up an entry in the list.
    const Case cases[] = {
        {"one\r\ntwo\nthree", "one two three"},
        {"one\n\ntwo", "one  two"},
        {"carriage\ralone", "carriage\ralone"},
        {"ends\r\n", "ends "},
        {"", ""},
    };
    ASSERT_TRUE(BeginQuietErrors());
    for (const Case& c : cases)
        ShowErrorMessage(c.text, "caption", MB_OK);
    const QStringList& messages = GetQuietMessages();
    ASSERT_EQ(messages.size(), static_cast<qsizetype>(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(messages[static_cast<qsizetype>(i)], QString(cases[i].collected)) << cases[i].text;
}

TEST_F(ErrorHandlerTest, QuietModeEntersOnceAndEndingClearsTheMessages)
{
    EXPECT_FALSE(EndQuietErrors()) << "not quiet yet";
    ASSERT_TRUE(BeginQuietErrors());
    AddQuietMessage("first");
    EXPECT_FALSE(BeginQuietErrors()) << "already quiet";
    EXPECT_TRUE(IsQuietErrors());
    EXPECT_EQ(GetQuietMessages(), QStringList({"first"})) << "a second begin keeps the messages";

    EXPECT_TRUE(EndQuietErrors());
    EXPECT_FALSE(IsQuietErrors());
    EXPECT_TRUE(GetQuietMessages().isEmpty());
    EXPECT_FALSE(EndQuietErrors());
}

TEST_F(ErrorHandlerTest, MessagesAddedInNormalModeStayUntilQuietModeEnds)
{
    // Adding works in either mode, and the line break is replaced here as well.
    AddQuietMessage("before\r\nquiet");
    // Ending without quiet mode returns false and leaves the messages alone.
    EXPECT_FALSE(EndQuietErrors());
    EXPECT_EQ(GetQuietMessages(), QStringList({"before quiet"}));

    ASSERT_TRUE(BeginQuietErrors());
    AddQuietMessage("during");
    EXPECT_EQ(GetQuietMessages(), QStringList({"before quiet", "during"}));
    ASSERT_TRUE(EndQuietErrors());
    EXPECT_TRUE(GetQuietMessages().isEmpty());
}

TEST_F(ErrorHandlerTest, NormalReportsAskThroughThePromptSeam)
{
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK).Then(IDNO).Then(IDYES);

    EXPECT_EQ(ShowErrorMessage("File not found", "Error Opening File", MB_OK | MB_ICONERROR), IDOK);
    // The scripted IDNO must win over the quiet answer IDYES, which has no effect in normal mode.
    EXPECT_EQ(ShowErrorMessageEx("Changes were made.", "", "Close", MB_YESNO, IDYES), IDNO);
    EXPECT_EQ(ShowErrorMessageEx("The beacon channel is not being logged.", "Send anyway ?",
                                 "Send Configuration", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, IDNO),
              IDYES);

    ASSERT_EQ(prompts.Asked().size(), 3u);
    const PromptRequest& first = prompts.Asked()[0];
    EXPECT_EQ(first.Text, "File not found");
    EXPECT_EQ(first.Caption, "Error Opening File");
    EXPECT_EQ(first.Flags, MB_OK | MB_ICONERROR);
    EXPECT_EQ(prompts.Asked()[1].Text, "Changes were made.") << "an empty detail adds no blank lines";
    // A detail that is not empty follows the text after one blank line.
    EXPECT_EQ(prompts.Asked()[2].Text, "The beacon channel is not being logged.\r\n\r\nSend anyway ?");
    EXPECT_EQ(prompts.Asked()[2].Flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    EXPECT_TRUE(GetQuietMessages().isEmpty()) << "normal reports are not collected";
}

TEST_F(ErrorHandlerTest, TheReporterIsOneForTheProcess)
{
    EXPECT_EQ(&GetErrorHandler(), &GetErrorHandler());
    // Quiet mode is left on here; TearDown ends it.
    GetErrorHandler().SetQuiet(true);
    EXPECT_TRUE(IsQuietErrors());
    // Compares addresses: both calls must give the same list, not equal copies.
    EXPECT_EQ(&GetQuietMessages(), &GetErrorHandler().GetMessages());
}

} // namespace

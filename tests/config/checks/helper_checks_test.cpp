/*
 * Checks how a device configuration is judged: logging rates, channel sources, telemetry, maths
 * that must compile, and which channels count as used. A test builds a CChecksDocument, sets a
 * TreeHook if it needs systems, writes log entries or image words, then calls document.Helper()
 * and compares the result with the prompts, memos or code it left. Prompts are answered from a
 * script, while the recording classes take the place of the reporter and the memo seam and put the
 * former one back on destruction. The records a tree refers to belong to the fixture, so they
 * outlive the documents.
 */
#include "config/checks/check_reporter.h"
#include "config/memo_message_seam.h"
#include "maths/maths_code.h"
#include "tests/config/checks/checks_test_support.h"
#include "tests/support/scripted_prompts.h"

#include <QMainWindow>

#include <gtest/gtest.h>

#include <deque>

using namespace checks_test;

namespace {

const QString kRatesHead = QStringLiteral("The following channels are configured with an invalid logging rate :\n\n");
const QString kRatesTail = QStringLiteral("\nPlease correct the logging rates in the logging setup dialog.");

// Channel records the hand-made systems point at; they outlive the trees.
struct Records {
    // The reference stays good while more records are added, because push_back on a deque does not
    // move its elements. Tests keep its address in output lists and hooks, so a vector here could
    // leave those pointers dangling after it grows.
    CHANX& Make(std::int16_t id, std::int16_t x)
    {
        Store.push_back(CHANX {id, x});
        return Store.back();
    }
    std::deque<CHANX> Store;
};

// Records the no-source window and the messages; answers like the stand-in.
class CRecordingReporter : public IConfigCheckReporter {
public:
    // Registers itself while m_previous is initialised. That member is declared last, so Quiet,
    // NoSourceForms and Messages are already constructed when the reporter becomes reachable. Two
    // reporters alive at once must go in reverse order of creation, or the wrong one is restored.
    CRecordingReporter() : m_previous(SetConfigCheckReporter(this)) {}
    ~CRecordingReporter() override { SetConfigCheckReporter(m_previous); }

    bool IsQuietErrors() override { return Quiet; }
    int ShowErrorMessage(const QString& text, const QString&, unsigned) override
    {
        Messages.push_back(text);
        return IDOK;
    }
    int ShowErrorMessageEx(const QString& text, const QString&, const QString&, unsigned, int quietAnswer) override
    {
        // The text is recorded in both modes, but the answer differs: the caller's own quietAnswer
        // when quiet, IDNO otherwise. A test can thus tell whether the caller supplied a yes for
        // quiet mode.
        Messages.push_back(text);
        return Quiet ? quietAnswer : IDNO;
    }
    QString MainWindowCaption() override { return QStringLiteral("Main"); }
    void ShowNoSourceForm(CDeviceConfig&) override { ++NoSourceForms; }

    bool Quiet = false;
    int NoSourceForms = 0;
    QStringList Messages;

private:
    IConfigCheckReporter* m_previous;
};

class CRecordingMemo : public IMemoMessageSeam {
public:
    CRecordingMemo() : m_previous(SetMemoMessageSeam(this)) {}
    ~CRecordingMemo() override { SetMemoMessageSeam(m_previous); }
    void ShowMemoMessage(const MemoMessage& message) override { Shown.push_back(message); }
    std::vector<MemoMessage> Shown;

private:
    IMemoMessageSeam* m_previous;
};

class HelperChecksTest : public ::testing::Test {
protected:
    void SetUp() override { QuietChannelFilers(); }

    // A system of the type under Functions that outputs the channels.
    static System* Generator(Tree& tree, System* functions, std::int32_t type, const std::vector<CHANX*>& outputs)
    {
        System* system = tree.CreateSystem("Generator " + std::to_string(type), type, functions);
        int n = 0;
        for (CHANX* record : outputs)
            system->AddOutput(tree.GetChannel(record), "Output " + std::to_string(++n));
        return system;
    }

    static System* Reader(Tree& tree, System* functions, std::int32_t flags, const std::vector<CHANX*>& inputs)
    {
        System* system = tree.CreateSystem("Reader", 60, functions);
        int n = 0;
        for (CHANX* record : inputs)
            system->AddInput(tree.GetChannel(record), "Input " + std::to_string(++n));
        system->SetFlags(flags);
        return system;
    }

    // Gives the first pin with the wanted rate, leaving out those whose method is 7, or null when
    // none fits. Callers must check for null before using the pin.
    IInputPin* PinSampledAt(CChecksDocument& document, int rate)
    {
        for (IInputPin* pin : document.InputPins()) {
            if (pin->GetSampleRate() == rate && pin->GetMethod() != 7)
                return pin;
        }
        return nullptr;
    }

    Records records;
};

TEST_F(HelperChecksTest, LoggingRatesOfAPinSampledAt500Hz)
{
    // Below the 50 Hz second rate the rate must divide 50, above it 500.
    const struct {
        std::int16_t code;
        bool valid;
    } cases[] = {{10, true}, {4, false}, {6, true}, {7, false}, {5, true}, {8, true}, {9, false}};
    // A new document per case keeps slave, dictionary and log entry from carrying over. With the
    // rates named in the tests below, code 10 is 25 Hz and divides 50; code 4 is 20 Hz and fails,
    // as 50 / 20 = 2.5; code 7 is 200 Hz and fails, as 500 / 200 = 2.5; code 9 is 1000 Hz, above
    // 500, and fails too.
    for (const auto& c : cases) {
        CChecksDocument document;
        // A slave unit of hardware type 2 samples some of its pins at 500 Hz.
        ASSERT_NE(document.AddSlave(2), nullptr);
        IInputPin* pin = PinSampledAt(document, 500);
        ASSERT_NE(pin, nullptr);
        pin->SetChannelId(200);
        document.AddChannel(200, "Pin Channel");
        document.LogChannel(0, 200, c.code);
        kvrtest::ScriptedPrompts prompts;
        if (!c.valid)
            prompts.Then(IDOK);
        EXPECT_EQ(document.Helper().CheckLoggingRates(), c.valid) << c.code;
        if (!c.valid) {
            ASSERT_EQ(prompts.Asked().size(), 1u);
            EXPECT_EQ(prompts.Last().Text, kRatesHead + "Pin Channel\n" + kRatesTail);
            EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Invalid Logging Rates"));
            EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONWARNING);
        }
    }
}

TEST_F(HelperChecksTest, LoggingRatesOfGeneratedChannelsFollowTheirSystemType)
{
    const struct {
        std::int32_t type;
        std::int16_t code;
        bool valid;
    } cases[] = {
        {8, 10, true},   // 25 Hz of 200 Hz
        {8, 8, false},   // 500 Hz of 200 Hz
        {2, 8, true},    // 500 Hz of 500 Hz
        {4, 10, true},   // 25 Hz of 25 Hz
        {4, 4, false},   // 20 Hz of 25 Hz
        {60, 5, true},   // 50 Hz of 100 Hz
        {60, 7, false},  // 200 Hz of 100 Hz
        {18, 7, false},  // a comms system: 100 Hz without a fast template
    };
    // A rate passes when it divides the system's own rate, so being slower is not enough: for type
    // 4, 25 / 20 = 1.25 makes 20 Hz fail, while for type 8, 200 / 25 = 8 lets 25 Hz pass.
    for (const auto& c : cases) {
        CChecksDocument document;
        CHANX* record = &records.Make(300, 1);
        document.TreeHook = [&](Tree& tree, System* functions) { Generator(tree, functions, c.type, {record}); };
        document.AddChannel(300, "Generated");
        // The second list is checked as well.
        document.LogChannel(0, 300, c.code, true);
        kvrtest::ScriptedPrompts prompts;
        if (!c.valid)
            prompts.Then(IDOK);
        EXPECT_EQ(document.Helper().CheckLoggingRates(), c.valid) << c.type << " " << c.code;
    }
}

TEST_F(HelperChecksTest, CommsChannelsReceivedByAFastTemplateRunAt1000Hz)
{
    CChecksDocument document;
    CHANX* record = &records.Make(300, 1);
    document.TreeHook = [&](Tree& tree, System* functions) { Generator(tree, functions, 19, {record}); };
    document.LogChannel(0, 300, 9); // 1000 Hz
    using namespace helper_layout;
    const std::int32_t templ = image_sections::kComms + kCanTemplatesOffset + 5 * kCanTemplateBytes;
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        EXPECT_FALSE(document.Helper().CheckLoggingRates());
    }
    // A receiving template whose used entries hold the channel.
    document.Set(templ, 7);
    document.Set(templ + kCanReceiveOffset, 1);
    document.Set(templ + kTemplateEntriesOffset + 2 * kTemplateEntryBytes, 300);
    // Entry index 2 is the third, so a count of 3 just takes it in and a count of 2 leaves it out.
    // The document is the same throughout, so a check has to look at the current image and not at
    // an earlier result.
    document.Set(templ + kCanCountsOffset, 3);
    EXPECT_TRUE(document.Helper().CheckLoggingRates());
    // Beyond the used count the entry does not count.
    document.Set(templ + kCanCountsOffset, 2);
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        EXPECT_FALSE(document.Helper().CheckLoggingRates());
    }
}

TEST_F(HelperChecksTest, InvalidRateMessageListsAtMostTenNames)
{
    // The three sizes sit around the limit: 9 gives nine names and no dots, 10 gives ten names
    // followed by "...", and 11 gives the same text as 10, with the eleventh name left out.
    for (const int invalid : {9, 10, 11}) {
        CChecksDocument document;
        std::vector<CHANX*> outputs;
        for (int i = 0; i < invalid; ++i) {
            const auto id = static_cast<std::int16_t>(301 + i);
            outputs.push_back(&records.Make(id, 1));
            document.AddChannel(id, "Channel " + std::to_string(i + 1));
            document.LogChannel(i, id, 8); // 500 Hz of a 200 Hz system
        }
        document.TreeHook = [&](Tree& tree, System* functions) { Generator(tree, functions, 8, outputs); };
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        EXPECT_FALSE(document.Helper().CheckLoggingRates());
        QString expected = kRatesHead;
        for (int i = 0; i < std::min(invalid, 10); ++i)
            expected += QStringLiteral("Channel %1\n").arg(i + 1);
        if (invalid >= 10)
            expected += QStringLiteral("...\n");
        expected += kRatesTail;
        EXPECT_EQ(prompts.Last().Text, expected) << invalid;
    }
}

TEST_F(HelperChecksTest, UnknownChannelsAndUnknownRatesInTheLoggingList)
{
    CChecksDocument document;
    CHANX* record = &records.Make(300, 1);
    document.TreeHook = [&](Tree& tree, System* functions) { Generator(tree, functions, 8, {record}); };
    // No dictionary entry: named "Channel Not Found"; a rate code past the
    // table is never valid.
    document.LogChannel(0, 300, 16);
    // Nothing generates 301, ids of 0 or below are skipped.
    document.LogChannel(1, 301, 8);
    document.LogChannel(2, -4, 8);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    EXPECT_FALSE(document.Helper().CheckLoggingRates());
    // One line for three entries: 300 is reported under the fallback name, while 301 at 500 Hz and
    // the id -4 add nothing.
    EXPECT_EQ(prompts.Last().Text, kRatesHead + "Channel Not Found\n" + kRatesTail);
}

TEST_F(HelperChecksTest, AskLogBeaconChannel)
{
    CChecksDocument document;
    for (const int answer : {IDYES, IDNO}) {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(answer);
        EXPECT_EQ(document.Helper().AskLogBeaconChannel(), answer == IDYES);
        EXPECT_EQ(prompts.Last().Text,
                  QStringLiteral("The beacon channel is not being logged.\r\nIf you require lap information you "
                                 "should replace one of the currently logged channels with the beacon channel."
                                 "\r\n\r\nDo you want to log the beacon channel ?"));
        EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONINFORMATION);
    }
}

// ---- the configuration check -------------------------------------------------

class ConfigurationCheckTest : public HelperChecksTest {
protected:
    void SetUp() override
    {
        HelperChecksTest::SetUp();
        // The telemetry and maths tests expect this title as the caption of their prompts, so the
        // text here and in those expectations must change together.
        window.setWindowTitle(QStringLiteral("KVR Manager - check"));
    }

    // A generated channel with an index that a telemetry system reads.
    void TelemetryReads(CChecksDocument& document, bool unindexedToo = false)
    {
        CHANX* read = &records.Make(400, 3);
        // Input and output are two records with the same id 400 but different second values, 3 for
        // the generated one and 0 for the one read back. The check still has to see the first as
        // the source of the second.
        CHANX* readBack = &records.Make(400, 0);
        CHANX* unindexed = &records.Make(401, 0);
        // Copies the pointers, because the hook runs after this function has returned and
        // references to its locals would dangle. The records themselves belong to the fixture.
        document.TreeHook = [=](Tree& tree, System* functions) {
            std::vector<CHANX*> outputs {read};
            if (unindexedToo)
                outputs.push_back(unindexed);
            Generator(tree, functions, 60, outputs);
            Reader(tree, functions, tree_flags::kSystemTelemetry, {readBack});
        };
    }

    QMainWindow window;
};

TEST_F(ConfigurationCheckTest, TelemetryWithoutACommsDeviceAsks)
{
    for (const int answer : {IDYES, IDNO}) {
        CChecksDocument document;
        TelemetryReads(document);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(answer);
        EXPECT_EQ(document.Helper().CheckConfiguration(true), answer == IDYES);
        ASSERT_EQ(prompts.Asked().size(), 1u);
        EXPECT_EQ(prompts.Last().Text,
                  QStringLiteral("Telemetry channels exist, but no communications device is configured for "
                                 "telemetry.\r\n\r\nDo you wish to continue ?"));
        EXPECT_EQ(prompts.Last().Caption, QStringLiteral("KVR Manager - check"));
        EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONQUESTION);
    }
    // Without a window nothing is asked and nothing blocks.
    CChecksDocument document;
    TelemetryReads(document);
    kvrtest::ScriptedPrompts prompts;
    EXPECT_TRUE(document.Helper().CheckConfiguration(false));
    EXPECT_TRUE(prompts.Asked().empty());
}

TEST_F(ConfigurationCheckTest, QuietModeAnswersYes)
{
    CChecksDocument document;
    TelemetryReads(document);
    CRecordingReporter reporter;
    // With Quiet set the reporter hands back the quiet answer, otherwise IDNO, so true here proves
    // that the check offers yes as its quiet answer. The message is still recorded once.
    reporter.Quiet = true;
    EXPECT_TRUE(document.Helper().CheckConfiguration(true));
    EXPECT_EQ(reporter.Messages.size(), 1);
}

TEST_F(ConfigurationCheckTest, AnUnloggedUnindexedChannelBesideTelemetryAsksNothing)
{
    CChecksDocument document;
    TelemetryReads(document, true);
    kvrtest::ScriptedPrompts prompts;
    EXPECT_TRUE(document.Helper().CheckConfiguration(true));
    EXPECT_TRUE(prompts.Asked().empty());
}

TEST_F(ConfigurationCheckTest, ChannelsWithTwoSourcesAreShownAndFail)
{
    for (const bool interactive : {true, false}) {
        CChecksDocument document;
        document.AddChannel(410, "Twice");
        CHANX* first = &records.Make(410, 2);
        CHANX* second = &records.Make(410, 2);
        // Two systems output the same id with the same second value, 410 and 2. This fails the
        // check in both modes; interactive merely decides whether the memo is shown.
        document.TreeHook = [=](Tree& tree, System* functions) {
            Generator(tree, functions, 60, {first});
            Generator(tree, functions, 61, {second});
        };
        CRecordingMemo memo;
        EXPECT_FALSE(document.Helper().CheckConfiguration(interactive));
        ASSERT_EQ(memo.Shown.size(), interactive ? 1u : 0u);
        if (interactive) {
            EXPECT_EQ(memo.Shown[0].Caption, "Incorrectly Configured Channels");
            ASSERT_EQ(memo.Shown[0].Lines.size(), 4u);
            EXPECT_EQ(memo.Shown[0].Lines[0], "Twice");
        }
    }
}

TEST_F(ConfigurationCheckTest, ChannelsWithoutASourceShowTheirListAndFail)
{
    const struct {
        bool interactive;
        bool quiet;
        int forms;
    } cases[] = {{true, false, 1}, {true, true, 0}, {false, false, 0}};
    for (const auto& c : cases) {
        CChecksDocument document;
        CHANX* orphan = &records.Make(420, 0);
        // A reader with no generator leaves 420 without a source. The check fails in the three
        // cases; the form opens just for interactive and not quiet, so quiet mode hides the list
        // but does not turn the failure into a pass.
        document.TreeHook = [=](Tree& tree, System* functions) { Reader(tree, functions, 0, {orphan}); };
        CRecordingReporter reporter;
        reporter.Quiet = c.quiet;
        EXPECT_FALSE(document.Helper().CheckConfiguration(c.interactive));
        EXPECT_EQ(reporter.NoSourceForms, c.forms);
        EXPECT_TRUE(reporter.Messages.isEmpty());
    }
}

TEST_F(ConfigurationCheckTest, MathsThatDoNotCompileFailOnlyTheInteractiveCheck)
{
    CChecksDocument document;
    CMathExpressionExt<Dev_WFT> expression;
    // The text itself is valid, as the tests below compile "1" for a known channel; it is the
    // output 77, missing from the dictionary, that stops the compile.
    expression.SetText("1");
    expression.SetOutputChannelId(77); // not in the dictionary
    document.GetMathExpressions().push_back(expression);
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        EXPECT_FALSE(document.Helper().CheckConfiguration(true));
        EXPECT_EQ(prompts.Last().Text, QStringLiteral("One or more advanced maths expressions could not be compiled."));
        EXPECT_EQ(prompts.Last().Caption, QStringLiteral("KVR Manager - check"));
        EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONERROR);
    }
    kvrtest::ScriptedPrompts prompts;
    EXPECT_TRUE(document.Helper().CheckConfiguration(false));
}

// ---- maths ------------------------------------------------------------------

class CompileMathsTest : public HelperChecksTest {
protected:
    static CMathExpressionExt<Dev_WFT> Make(const std::string& text, std::int16_t output)
    {
        CMathExpressionExt<Dev_WFT> expression;
        expression.SetText(text);
        expression.SetOutputChannelId(output);
        return expression;
    }

    std::vector<std::int16_t> Code(CChecksDocument& document)
    {
        return ReadAdvancedMathsCode(document.GetImage() + kAdvancedMathsAreaOffset);
    }

    // One expression's code compiled, and its references read.
    static void CompileOne(CChecksDocument& document, const std::string& text, std::int16_t output)
    {
        // Adds to the list instead of replacing it, so a second call compiles both expressions,
        // with the earlier one first. Fetching the list at the end has the references read now,
        // which later steps need in order to show that stale ones are dropped.
        document.AddChannel(output, "Out");
        document.GetMathExpressions().push_back(Make(text, output));
        ASSERT_TRUE(document.Helper().CompileMaths());
        ASSERT_NE(document.GetChanDescList(), nullptr);
    }
    // Code storing 14 then 13 compiled, and its references read.
    static void CompileOldCode(CChecksDocument& document)
    {
        ASSERT_NO_FATAL_FAILURE(CompileOne(document, "1", 14));
        ASSERT_NO_FATAL_FAILURE(CompileOne(document, "2", 13));
        ASSERT_TRUE(document.GetChanDescList()->Contains(13));
        ASSERT_TRUE(document.GetChanDescList()->Contains(14));
    }
    // The references, read now, find the channel the image's code stores
    // and not the one it does not.
    static void ExpectReferences(CChecksDocument& document, std::int16_t stored, std::int16_t notStored)
    {
        CCfgChanDescList* list = document.GetChanDescList();
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->Contains(stored)) << "the image's code stores " << stored;
        EXPECT_FALSE(list->Contains(notStored)) << "no code in the image stores " << notStored;
    }
};

TEST_F(CompileMathsTest, ThreeExpressionsTheSecondFailing)
{
    CChecksDocument document;
    document.AddChannel(13, "Out");
    auto& expressions = document.GetMathExpressions();
    expressions.push_back(Make("1", 13));
    expressions.push_back(Make("Foo(1)", 13));
    expressions.push_back(Make("3", 13));
    // Fills the area with a value the compile must overwrite, so leftover bytes show up in the
    // zero check below. The list is fetched before the compile and must not hold 13 yet; otherwise
    // finding 13 afterwards would prove nothing.
    document.WriteImage().Fill(kAdvancedMathsAreaOffset, kAdvancedMathsAreaBytes, 0xEE);
    CCfgChanDescList* list = document.GetChanDescList();
    ASSERT_NE(list, nullptr);
    ASSERT_FALSE(list->Contains(13));

    EXPECT_FALSE(document.Helper().CompileMaths());
    // The third expression's code starts right behind the first's.
    const std::vector<std::int16_t> expected = {300, 0x3F80, 0, 300, 16256, 0, 202, 302, 13, 0,
                                                300, 0x4040, 0, 300, 16256, 0, 202, 302, 13, 0};
    // Ten words per expression: 0x3F80, 0 and 0x4040, 0 are the high and low halves of 1.0 and 3.0
    // as single-precision floats, and 16256 is 0x3F80 again. The output id 13 is the ninth word of
    // a block. The failing second expression leaves no words between the two.
    const std::vector<std::int16_t> code = Code(document);
    EXPECT_EQ(std::vector<std::int16_t>(code.begin(), code.begin() + 20), expected);
    for (std::size_t i = expected.size(); i < code.size(); ++i)
        ASSERT_EQ(code[i], 0) << i;
    // The area holds other code now: the list reads its references again.
    EXPECT_EQ(document.GetChanDescList(), list);
    EXPECT_TRUE(list->Contains(13));

    // With the failing entry gone the result turns true but the twenty words stay the same, so an
    // expression that fails has no effect on the code of the others.
    expressions.erase(std::next(expressions.begin()));
    EXPECT_TRUE(document.Helper().CompileMaths());
    EXPECT_TRUE(list->Contains(13));
    const std::vector<std::int16_t> again = Code(document);
    EXPECT_EQ(std::vector<std::int16_t>(again.begin(), again.begin() + 20), expected);
}

// A failed compile has still rewritten the area: the references are read
// again from what it holds, not from where the old code had its outputs.
TEST_F(CompileMathsTest, AfterAFailedCompileTheReferencesAreThoseOfTheImage)
{
    CChecksDocument document;
    ASSERT_NO_FATAL_FAILURE(CompileOldCode(document));
    auto& expressions = document.GetMathExpressions();
    expressions.clear();
    // In the old code, by the ten-word blocks seen above, the outputs 14 and 13 stood at words 8
    // and 18. A longer sum need not have its output at either position, so remembered positions
    // would not do. 14 belongs to the failing expression and must be gone from the references.
    expressions.push_back(Make("1 + 2 + 3", 13));
    expressions.push_back(Make("Foo(1)", 14));
    EXPECT_FALSE(document.Helper().CompileMaths());
    ExpectReferences(document, 13, 14);
}

// An image put in whole (a file's or the logger's, or another document's)
// brings its own code: the references are read from it, not kept from the
// image it replaced.
TEST_F(CompileMathsTest, AnImagePutInWholeBringsItsOwnReferences)
{
    CChecksDocument other;
    ASSERT_NO_FATAL_FAILURE(CompileOne(other, "1 + 2 + 3", 14));

    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "CopyFrom" : "SetImage");
        CChecksDocument document;
        ASSERT_NO_FATAL_FAILURE(CompileOldCode(document));
        if (copy) {
            document.CopyFrom(other);
        } else {
            ASSERT_NE(document.GetFamilyInfo(), nullptr);
            const auto version = static_cast<std::int16_t>(document.GetFamilyInfo()->ConfigVersion * 10);
            ASSERT_TRUE(document.SetImage(other.GetImage(), other.GetImageSize(), version));
        }
        // Old and new image both store 14, so it is the absence of 13 that shows the replaced
        // image's references are gone.
        ExpectReferences(document, 14, 13);
    }
}

// Listing the used channels or a channel's references reads the references
// and leaves the lookup index standing.
TEST_F(CompileMathsTest, ListingChannelsKeepsTheLookupIndex)
{
    CChecksDocument document;
    ASSERT_NO_FATAL_FAILURE(CompileOne(document, "1", 13));
    CCfgChanDescList* list = document.GetChanDescList();
    // The index need not exist after the first lookup: the loop asks for 99 up to three times and
    // stops as soon as the index is there. The listing calls below are thus tested on a list that
    // is already indexed.
    for (int i = 0; i < 3 && !list->IsIndexed(); ++i)
        list->Contains(99);
    ASSERT_TRUE(list->IsIndexed());
    IdentSet ids;
    document.Helper().GetUsedChannelIds(ids);
    EXPECT_TRUE(list->IsIndexed()) << "GetUsedChannelIds";
    std::map<std::int16_t, std::string> refs;
    document.Helper().GetChannelReference(13, refs);
    EXPECT_TRUE(list->IsIndexed()) << "GetChannelReference";
    EXPECT_TRUE(list->Contains(13));
}

TEST_F(CompileMathsTest, UsedChannelsSeeTheCompiledStoresAndTheOpenDialogLevel)
{
    CChecksDocument document;
    document.AddChannel(13, "Out");
    document.AddChannel(14, "Other");
    document.GetMathExpressions().push_back(Make("1", 13));
    ASSERT_TRUE(document.Helper().CompileMaths());
    // The set starts with 99 and must end as {13}, so the call replaces what it is given and does
    // not add to it.
    IdentSet ids {99};
    document.Helper().GetUsedChannelIds(ids);
    EXPECT_EQ(ids, (IdentSet {13}));
    EXPECT_TRUE(document.Helper().IsChannelAvailable(13));
    EXPECT_FALSE(document.Helper().IsChannelAvailable(14));

    // The open level lies over the stored use: {13} plus 14 minus 13 gives {14}, though the
    // image's code still stores 13. Discarding the level brings 13 back without a new compile.
    document.BeginIdentChanges();
    document.AddIdent(14);
    document.RemoveIdent(13);
    document.Helper().GetUsedChannelIds(ids);
    EXPECT_EQ(ids, (IdentSet {14}));
    EXPECT_TRUE(document.Helper().IsChannelAvailable(14));
    EXPECT_FALSE(document.Helper().IsChannelAvailable(13));
    document.DiscardIdentChanges();
    EXPECT_TRUE(document.Helper().IsChannelAvailable(13));
}

} // namespace

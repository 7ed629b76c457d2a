/*
 * Tests how channel references in a device configuration get their index words. CTestDocument
 * replaces the usual reference list with one the test fills by hand, and CTestHelper lets a test
 * decide whether there is a telemetry device and which channels are available.
 * AssignChannelIndices numbers the outputs first and then looks up the inputs among them, writing
 * into the image the document owns. The tests read the words back from there. CheckChannelCount
 * judges the same limit and can tell the user about it.
 */
#include "config/document/device_config_helper_t.h"

#include "config/document/device_config_t.h"
#include "platform/exception.h"
#include "tests/config/document/document_test_support.h"
#include "tests/config/document/image_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace doctest_support;

namespace {

// Channel references placed by the test in a free stretch of the image, so
// each case says exactly which outputs and inputs the configuration has.
class CHandMadeList : public CCfgChanDescList {
public:
    // Returns the same type, so an empty list made through the base interface is hand-made too.
    std::unique_ptr<CCfgChanDescList> CreateEmpty() const override { return std::make_unique<CHandMadeList>(); }
};

class CTestDocument : public CDeviceConfigT<Dev_WFT> {
public:
    // References live from here on, 8 bytes each: id, index, third word, flag.
    static constexpr std::int32_t kArea = 100000;

    // Appends a reference and returns it so the test can adjust it in place. The third one, for
    // example, has its id at 100016, its index at 100018 and its third word at 100020.
    CCfgChanDesc& Add(bool output, std::int16_t id)
    {
        const std::int32_t at = kArea + 8 * m_count++;
        WriteImage().SetWord(at, static_cast<std::int16_t>(id));
        // The index and third word start with marker values, so a test can tell a word that was
        // left alone from one set to 0.
        WriteImage().SetWord(at + 2, static_cast<std::int16_t>(0x7777));
        WriteImage().SetWord(at + 4, static_cast<std::int16_t>(0x5555));
        CCfgChanDesc desc(List(), at, at + 2);
        desc.SetOutput(output);
        List()->GetDescs().push_back(desc);
        return List()->GetDescs().back();
    }
    CCfgChanDesc& Output(std::int16_t id) { return Add(true, id); }
    CCfgChanDesc& Input(std::int16_t id) { return Add(false, id); }

    std::int16_t Index(const CCfgChanDesc& desc) const { return desc.GetIndexWord(); }

    void BuildChanDescList() override
    {
        auto list = std::make_unique<CHandMadeList>();
        list->SetImage(GetWritableImage(), static_cast<std::size_t>(GetImageSize()));
        // Add returns references into this list and tests keep them while adding more. Reserving
        // up front prevents a reallocation that would leave them dangling; a test must stay within
        // 2000 entries.
        list->GetDescs().reserve(2000);
        SetChanDescList(std::move(list));
    }

private:
    CCfgChanDescList* List() { return GetChanDescList(); }
    // Number of references placed so far, which gives the offset of the next one.
    int m_count = 0;
};

// The two operations the index assignment asks of the helper that are built
// with the checks.
class CTestHelper : public CDeviceConfigHelperT<Dev_WFT> {
public:
    using CDeviceConfigHelperT<Dev_WFT>::CDeviceConfigHelperT;

    bool HasTelemetryCommsDevice() override { return Telemetry; }
    bool IsChannelAvailable(std::int16_t id) override { return Used.count(id) != 0; }

    bool Telemetry = false;
    // Channel ids that IsChannelAvailable answers true for.
    std::set<std::int16_t> Used;
};

class HelperTest : public ::testing::Test {
protected:
    void SetUp() override { QuietChannelFilers(); }

    std::int16_t LoggedIndex(int entry) const
    {
        // Logged entries are 18 bytes each, with the index in their second word.
        return Word(document->GetImage(), kLogging + 340 + 18 * entry + 2);
    }

    // Members are built before SetUp runs, so the filers have to be quieted here too, ahead of the
    // document's constructor.
    std::unique_ptr<CTestDocument> document = [] {
        QuietChannelFilers();
        return std::make_unique<CTestDocument>();
    }();
    // Declared after the document because it takes a pointer to it: it is built later and
    // destroyed earlier.
    CTestHelper helper {document.get()};
};

} // namespace

TEST_F(HelperTest, OutputsGetOneIndexPerChannelInOrderOfFirstAppearance)
{
    CCfgChanDesc& a = document->Output(40);
    CCfgChanDesc& b = document->Output(12);
    CCfgChanDesc& a2 = document->Output(40);
    CCfgChanDesc& none = document->Output(0);
    CCfgChanDesc& negative = document->Output(-5);
    CCfgChanDesc& suppressed = document->Output(12);
    suppressed.SetSuppressOffset(suppressed.GetIdentOffset() + 6);
    // A nonzero word at the suppress offset turns the reference off. Its index becomes 0, although
    // channel 12 already has index 2.
    document->WriteImage().SetWord(suppressed.GetIdentOffset() + 6, static_cast<std::int16_t>(1));
    CCfgChanDesc& disabled = document->Output(50);
    disabled.SetEnableOffset(disabled.GetIdentOffset() + 6);
    // Nothing writes 3 to the enable word, so the reference counts as disabled.
    disabled.SetExpectedEnableValue(3);
    CCfgChanDesc& c = document->Output(7);

    ASSERT_TRUE(helper.AssignChannelIndices());
    EXPECT_EQ(document->Index(a), 1);
    EXPECT_EQ(document->Index(b), 2);
    EXPECT_EQ(document->Index(a2), 1);
    EXPECT_EQ(document->Index(none), 0);
    EXPECT_EQ(document->Index(negative), 0);
    EXPECT_EQ(document->Index(suppressed), 0);
    EXPECT_EQ(document->Index(disabled), 0x7777) << "a disabled reference is left alone";
    // Channel 7 gets 3, not 4: the zero, negative, suppressed and disabled references use up no
    // index.
    EXPECT_EQ(document->Index(c), 3);
}

TEST_F(HelperTest, InputsTakeTheIndexOfTheChannelTheyRead)
{
    document->Output(40);
    document->Output(12);
    CCfgChanDesc& reads12 = document->Input(12);
    CCfgChanDesc& unknown = document->Input(99);
    CCfgChanDesc& zero = document->Input(0);
    CCfgChanDesc& withThird = document->Input(40);
    // Only a reference with a third offset has its third word cleared. The one reading channel 12
    // has none, so its marker stays.
    withThird.SetThirdOffset(withThird.GetIdentOffset() + 4);
    CCfgChanDesc& telemetry = document->Input(40);
    telemetry.SetTelemetry(true);
    CCfgChanDesc& disabled = document->Input(40);
    disabled.SetEnableOffset(disabled.GetIdentOffset() + 6);
    disabled.SetExpectedEnableValue(3);

    ASSERT_TRUE(helper.AssignChannelIndices());
    EXPECT_EQ(document->Index(reads12), 2);
    EXPECT_EQ(document->Index(unknown), 0);
    EXPECT_EQ(document->Index(zero), 0);
    EXPECT_EQ(document->Index(withThird), 1);
    EXPECT_EQ(withThird.GetThirdWord(), 0);
    EXPECT_EQ(Word(document->GetImage(), reads12.GetIdentOffset() + 4), 0x5555) << "no third word";
    EXPECT_EQ(document->Index(telemetry), 0) << "no telemetry device";
    EXPECT_EQ(document->Index(disabled), 0x7777);

    // Assigning again on the same image must replace the 0 from the first run, so the result
    // depends only on the current state.
    helper.Telemetry = true;
    ASSERT_TRUE(helper.AssignChannelIndices());
    EXPECT_EQ(document->Index(telemetry), 1);
}

TEST_F(HelperTest, TheChannelSlotCountLimitsDistinctChannels)
{
    // The product has 1000 channel slots: indices 1 to 999.
    for (std::int16_t id = 1; id <= 999; ++id)
        document->Output(id);
    // A repeated channel reuses its index and takes no slot, so 1000 outputs still fit.
    CCfgChanDesc& repeat = document->Output(500);
    CCfgChanDesc& input = document->Input(999);
    ASSERT_TRUE(helper.AssignChannelIndices());
    EXPECT_EQ(document->Index(repeat), 500);
    EXPECT_EQ(document->Index(input), 999);

    CCfgChanDesc& extra = document->Output(1000);
    CCfgChanDesc& after = document->Output(3);
    // Replaces the 999 from the first run with a marker, to show whether the failing run touches
    // the input.
    document->WriteImage().SetWord(input.GetIndexOffset(), static_cast<std::int16_t>(0x1234));
    EXPECT_FALSE(helper.AssignChannelIndices());
    // The outputs before the failure keep their indices; no input is touched.
    EXPECT_EQ(document->Index(repeat), 500);
    EXPECT_EQ(document->Index(extra), 0x7777);
    // Channel 3 already has an index, yet this reference stays unset because the pass stops at the
    // first channel that does not fit.
    EXPECT_EQ(document->Index(after), 0x7777);
    // The input comes before the extra output in the list and is still untouched, so no input is
    // handled until all outputs are done.
    EXPECT_EQ(document->Index(input), 0x1234);
}

TEST_F(HelperTest, LoggedBeaconEntriesGetTheSlotCountWhenLapTimesAreGenerated)
{
    document->Output(110);
    document->WriteImage().Edit([&](std::span<std::uint8_t> image) {
        SetLogged(image.data(), false, 0, 110, 3, false);
    });
    document->WriteImage().Edit([&](std::span<std::uint8_t> image) {
        SetLogged(image.data(), false, 1, 20, 3, false);
    });
    document->WriteImage().Edit([&](std::span<std::uint8_t> image) {
        // Entries 0 and 999 hold channel 110 and entry 1 another channel, so the test covers a far
        // entry and one that must be skipped.
        SetLogged(image.data(), false, 999, 110, 3, false);
    });
    // The channel id stored here is the one whose availability decides the outcome.
    document->WriteImage().SetWord(656612 + 8, static_cast<std::int16_t>(300));

    ASSERT_TRUE(helper.AssignChannelIndices());
    EXPECT_EQ(LoggedIndex(0), 0);

    helper.Used = {300};
    ASSERT_TRUE(helper.AssignChannelIndices());
    // The value is the slot count, 1000, one above the highest ordinary index of 999. It is not
    // the index that output 110 gets.
    EXPECT_EQ(LoggedIndex(0), 1000);
    EXPECT_EQ(LoggedIndex(1), 0);
    EXPECT_EQ(LoggedIndex(999), 1000);
}

TEST_F(HelperTest, ChannelCountMessageOnlyWhenAskedFor)
{
    document->Output(1);
    {
        kvrtest::ScriptedPrompts prompts;
        EXPECT_TRUE(helper.CheckChannelCount(true));
        EXPECT_TRUE(prompts.Asked().empty());
    }
    // Makes 1000 distinct channels, one more than the 999 usable indices.
    for (std::int16_t id = 2; id <= 1000; ++id)
        document->Output(id);
    {
        // Each block has its own prompts object, so its record holds only what was asked during
        // that block.
        kvrtest::ScriptedPrompts prompts;
        EXPECT_FALSE(helper.CheckChannelCount(false));
        EXPECT_TRUE(prompts.Asked().empty());
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("Logging Setup"));
    window.show();
    window.activateWindow();
    // Activation arrives through events. The call below must find this window active, since the
    // message takes its caption from it.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return QApplication::activeWindow() == &window; }));
    kvrtest::ScriptedPrompts prompts;
    // The answer has to be queued before the call that asks.
    prompts.Then(IDOK);
    EXPECT_FALSE(helper.CheckChannelCount(true));
    const PromptRequest asked = prompts.Last();
    EXPECT_EQ(asked.Caption, QStringLiteral("Logging Setup"));
    EXPECT_EQ(asked.Text, QStringLiteral("The maximum number of channels has been exceeded.\n"
                                         "You should clear some channels and try again."));
    EXPECT_EQ(asked.Flags & MB_ICONMASK, MB_ICONINFORMATION);
    EXPECT_EQ(asked.Flags & MB_TYPEMASK, MB_OK);
}

TEST_F(HelperTest, CloneIsBoundToTheSameDocument)
{
    std::unique_ptr<CDeviceConfigHelper> clone = helper.Clone();
    // Clone returns the base type; the cast checks that the product-specific type is kept.
    auto* typed = dynamic_cast<CDeviceConfigHelperT<Dev_WFT>*>(clone.get());
    ASSERT_NE(typed, nullptr);
    // The clone points to the same document and does not copy it, so the document must outlive
    // both helpers.
    EXPECT_EQ(typed->GetDocument(), document.get());
}

/*
 * Tests the main display setup form: its tabs, the grids for each mode, clearing, copy and paste,
 * moving, undo, and what OK and Cancel do to the document. The form edits a working copy of the
 * display section, so tests set up the document before opening it, check the working copy during
 * edits and check the document only after OK or Cancel. OK also tidies the lines and recounts the
 * used items. The last test builds a document with too many channels, to show that a refused
 * commit puts the document back.
 */
#include "display/windows/form_display.h"

#include "display/display_formats.h"
#include "channels/references/cfg_chan_desc.h"
#include "channels/references/cfg_chan_desc_list.h"
#include "config/document/config_image.h"
#include "display/windows/display_numeric.h"
#include "tests/display/form_display_support.h"
#include "tests/support/scripted_prompts.h"

#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QApplication>
#include <QKeyEvent>

#include <cstring>
#include <memory>

namespace {

using namespace display_records;
using namespace display_test;

TEST_F(DisplayForm, TabsNameTheModesThenTheCommonPages)
{
    char label[kLabelSize] = "Qualify";
    // The whole array is copied, so the zero bytes behind the text also reach the record and end
    // the label.
    Mode(1).CopyIn(5600, reinterpret_cast<const std::uint8_t*>(label), sizeof label);
    auto form = Open();
    const QStringList expected = {"RACE",      "Qualify",  "WARMUP", "Channels", "Backlight", "Panel Studio Channels",
                                  "Panel Studio Settings"};
    ASSERT_EQ(form->TabControl->count(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(form->TabControl->tabText(i), expected[i]);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Display Setup"));
    EXPECT_EQ(form->CurrentGrid(), form->BarStringGrid);
    EXPECT_FALSE(form->UndoBitBtn->isEnabled());
    form->TabControl->setCurrentIndex(1);
    EXPECT_EQ(form->ModeText->text(), QStringLiteral("PRACTICE")) << "the fixed name, not the label";
    EXPECT_TRUE(form->Shapes[0]->isVisibleTo(form.get()));
    EXPECT_FALSE(form->Shapes[2]->isVisibleTo(form.get()));

    // Ctrl+Tab goes on to the next tab and wraps after the last.
    form->TabControl->setCurrentIndex(6);
    CtrlTab(form->BottomStringGrid);
    EXPECT_EQ(form->TabControl->currentIndex(), 0);
    // Sent to another grid than before, because each grid that can hold the focus has to pass the
    // key on.
    CtrlTab(form->BarStringGrid);
    EXPECT_EQ(form->TabControl->currentIndex(), 1);
}

TEST_F(DisplayForm, GridsShowTheModesItems)
{
    SetItem(Mode(0), NumericItem(1, 0), kWaterTemp);
    Mode(0).SetInt16(NumericItem(1, 0) + kItemDecimals, 1);
    // Position 2, item 2 is the right side's second override, so it appears in row 1 of that grid.
    // Channel 1234 is not in the channel list, so its number is shown instead of a name.
    SetItem(Mode(0), NumericItem(2, 2), 1234);
    SetItem(Mode(0), Line(0), kWaterTemp, "oil");
    SetItem(Mode(0), Line(1), kEngineSpeed);
    SetItem(Mode(0), Line(5), kEngineSpeed);
    SetItem(Mode(0), Override(2), kEngineSpeed);
    Mode(0).SetInt16(kBarGraph + kBarChannel, kEngineSpeed);
    auto form = Open();
    form->resize(900, 760);
    form->TabChanged();

    // Only the start is compared, since more text follows the name in the cell.
    EXPECT_TRUE(Cell(form->LeftStringGrid, 0, 0).startsWith(QStringLiteral("Water Temp ")));
    // One decimal place, set above, puts the point into the sample value.
    EXPECT_EQ(Cell(form->LeftStringGrid, 0, 1), QStringLiteral("<199.9>"));
    EXPECT_EQ(Cell(form->RightOverStringGrid, 1, 0), QStringLiteral("Undefined - 1234"));
    EXPECT_EQ(Cell(form->RightOverStringGrid, 0, 0), QString());
    EXPECT_EQ(Cell(form->CenterStringGrid, 0, 0), QString()) << "a centre item without a channel";
    EXPECT_EQ(Cell(form->CenterStringGrid, 0, 1), QString());
    EXPECT_EQ(Cell(form->BarStringGrid, 0, 0), QStringLiteral("Engine Speed"));
    // Line numbers are padded to two places, so 1 to 9 line up with 10 to 20.
    EXPECT_EQ(Cell(form->BottomStringGrid, 0, 0).left(4), QStringLiteral(" 1: "));
    EXPECT_EQ(Cell(form->BottomStringGrid, 0, 3), QStringLiteral("<OIL_____99999>"));
    EXPECT_EQ(Cell(form->BottomStringGrid, 10, 0), QStringLiteral("11: "));
    EXPECT_EQ(form->BottomLabel->text(), QStringLiteral("&Bottom: (3/20 used, 1/4 overrides used)"));
    Screenshot(*form, "display-setup-race.png");

    form->TabControl->setCurrentIndex(2);
    // A mode with no used lines shows no counts at all.
    EXPECT_EQ(form->BottomLabel->text(), QStringLiteral("&Bottom: "));
    EXPECT_EQ(Cell(form->BarStringGrid, 0, 0), QString());
}

TEST_F(DisplayForm, ClearZeroesOnlyTheItemsRegion)
{
    // Non-zero patterns make both errors visible: bytes that should be cleared and were not, and
    // bytes cleared beyond the item.
    Fill(Mode(0), kGear, kGearSize, 0x11);
    Fill(Mode(0), kBarGraph, kBarGraphSize, 0x22);
    auto form = Open();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES).Then(IDYES);

    Select(*form, form->CenterStringGrid, 0);
    form->DeleteButton->click();
    ASSERT_EQ(prompts.Asked().size(), 1U);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Are you sure you want to clear the \"Center Numeric\" item ?"));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Clear Item"));
    // A view of the working copy, so it also shows the second clear below.
    const CDisplayBytes mode = Working(*form, 0);
    // The item covers the first 28 bytes of this region; byte 28 and those after it must keep
    // 0x11.
    for (std::size_t i = 0; i < kGearSize; ++i)
        ASSERT_EQ(mode.Data()[kGear + i], i < 28 ? 0 : 0x11) << "centre byte " << i;

    Select(*form, form->BarStringGrid, 0);
    form->DeleteButton->click();
    // Here the item is only 4 bytes long, and the rest of the bar graph record has to survive.
    for (std::size_t i = 0; i < kBarGraphSize; ++i)
        ASSERT_EQ(mode.Data()[kBarGraph + i], i < 4 ? 0 : 0x22) << "bar graph byte " << i;
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Are you sure you want to clear the \"Bar Graph\" item ?"));

    // Without a grid there is nothing to clear.
    TFormDisplay empty(nullptr);
    EXPECT_EQ(empty.CurrentGrid(), nullptr);
    // One answer is for the clear on the empty form, the other for the move on the first form.
    prompts.Then(IDOK).Then(IDOK);
    empty.DeleteButtonClick();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Please select an item to clear."));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Clear"));
    // The bar graph is a single item with no neighbour to change places with, so a move is
    // refused.
    Select(*form, form->BarStringGrid, 0);
    form->UpBitBtnClick();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Please select an item to move up."));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Move"));
}

TEST_F(DisplayForm, PasteAcrossPlacesAndModes)
{
    SetItem(Mode(0), Line(2), kWaterTemp, "oil");
    // An override line is a normal line followed by 12 bytes of its own, which a normal line can't
    // supply.
    Fill(Mode(0), Override(1) + kAlphaLineSize, 12, 0x5A);
    SetItem(Mode(0), NumericItem(0, 2), kEngineSpeed);
    auto form = Open();

    // A line pasted into an override line keeps that line's own last 12 bytes.
    Select(*form, form->BottomStringGrid, 2);
    form->CopyBitBtn->click();
    EXPECT_EQ(form->ClipboardKinds(), TFormDisplay::ClipLine);
    Select(*form, form->BottomInfoStringGrid, 1);
    ASSERT_TRUE(form->PasteBitBtn->isEnabled());
    form->PasteBitBtn->click();
    CDisplayBytes mode = Working(*form, 0);
    // The line part must match byte for byte, label included, and not just in its channel.
    EXPECT_EQ(std::memcmp(mode.Data() + Override(1), mode.Data() + Line(2), kAlphaLineSize), 0);
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(mode.Data()[Override(1) + kAlphaLineSize + i], 0x5A);

    // An override item goes into a default place, in this mode and another.
    Select(*form, form->TopOverStringGrid, 1);
    // Row 1 of the top override grid is item 2, filled above with Engine Speed.
    form->CopyBitBtn->click();
    EXPECT_EQ(form->ClipboardKinds(), TFormDisplay::ClipNumericOverride);
    Select(*form, form->LeftStringGrid, 0);
    form->PasteBitBtn->click();
    EXPECT_EQ(mode.Int16(NumericItem(1, 0)), kEngineSpeed);
    // The clipboard belongs to the form, not to a mode, so it is still filled after the tab
    // changes.
    form->TabControl->setCurrentIndex(2);
    Select(*form, form->RightOverStringGrid, 0);
    form->MenuPasteClick();
    EXPECT_EQ(Working(*form, 2).Int16(NumericItem(2, 1)), kEngineSpeed);
    // And a default item into an override place.
    Select(*form, form->RightStringGrid, 0);
    EXPECT_FALSE(form->CopyBitBtn->isEnabled()) << "an empty item";
    form->TabControl->setCurrentIndex(0);
    // The left default item was filled by the earlier paste, so there is now something to copy.
    Select(*form, form->LeftStringGrid, 0);
    form->MenuCopyClick();
    EXPECT_EQ(form->ClipboardKinds(), TFormDisplay::ClipNumeric);
    // Row 0 of an override grid is item 1, as item 0 is the default shown in a grid of its own.
    Select(*form, form->TopOverStringGrid, 0);
    form->MenuPasteClick();
    EXPECT_EQ(mode.Int16(NumericItem(0, 1)), kEngineSpeed);
    // A numeric item does not paste into a line.
    Select(*form, form->BottomStringGrid, 0);
    EXPECT_FALSE(form->PasteBitBtn->isEnabled());
}

TEST_F(DisplayForm, UndoIsOneStepPerMode)
{
    SetItem(Mode(0), Line(0), kWaterTemp, "a");
    SetItem(Mode(0), Line(1), kEngineSpeed, "b");
    // The second mode holds the same channels in the opposite order, so a move or undo applied to
    // the wrong mode shows up in its first line.
    SetItem(Mode(1), Line(0), kEngineSpeed, "c");
    SetItem(Mode(1), Line(1), kWaterTemp, "d");
    auto form = Open();
    Select(*form, form->BottomStringGrid, 1);
    form->UpBitBtn->click();
    EXPECT_EQ(Working(*form, 0).Int16(Line(0)), kEngineSpeed);
    EXPECT_EQ(form->BottomStringGrid->currentRow(), 0) << "the selection follows the line";

    form->TabControl->setCurrentIndex(1);
    // The move in mode 0 must not enable Undo for mode 1, which has no edit yet.
    EXPECT_FALSE(form->UndoBitBtn->isEnabled());
    Select(*form, form->BottomStringGrid, 0);
    form->DownBitBtn->click();
    EXPECT_EQ(Working(*form, 1).Int16(Line(0)), kWaterTemp);
    ASSERT_TRUE(form->UndoBitBtn->isEnabled());
    form->UndoBitBtn->click();
    EXPECT_EQ(Working(*form, 1).Int16(Line(0)), kEngineSpeed);
    EXPECT_FALSE(form->UndoBitBtn->isEnabled()) << "the second press finds Undo disabled";
    // Calls the handler directly, past the disabled button. A second undo must not swap back to
    // the moved state.
    form->UndoBitBtnClick();
    EXPECT_EQ(Working(*form, 1).Int16(Line(0)), kEngineSpeed) << "one step only";

    form->TabControl->setCurrentIndex(0);
    ASSERT_TRUE(form->UndoBitBtn->isEnabled()) << "the other mode kept its copy";
    form->UndoBitBtn->click();
    EXPECT_EQ(Working(*form, 0).Int16(Line(0)), kWaterTemp);
}

TEST_F(DisplayForm, OkCompactsLinesAndRecountsTheUsedCounts)
{
    // Mode 0: empty first line, lines 3 and 6 filled; override 2 and 4 filled;
    // the top position has only override 2.
    SetItem(Mode(0), Line(2), kWaterTemp);
    SetItem(Mode(0), Line(5), kEngineSpeed);
    // Puts a channel into the line's third item and leaves the second empty, so the count of 2
    // checked below is a count of filled items, not the last position used.
    Mode(0).SetInt16(Line(5) + 2 * kAlphaItemSize, kWaterTemp);
    SetItem(Mode(0), Override(1), kWaterTemp);
    SetItem(Mode(0), Override(3), kEngineSpeed);
    SetItem(Mode(0), NumericItem(0, 2), kEngineSpeed);
    SetItem(Mode(0), NumericItem(1, 0), kEngineSpeed);
    // A wrong count on purpose: it shows that OK works the value out again and does not trust what
    // was stored.
    Mode(0).SetInt16(kAlphaLinesUsed, 19);
    auto form = Open();
    form->OkButton->click();
    ASSERT_EQ(form->result(), QDialog::Accepted);

    const CDisplayBytes mode = Mode(0);
    EXPECT_EQ(mode.Int16(Line(0)), 0) << "an empty first line stays";
    EXPECT_EQ(mode.Int16(Line(1)), kWaterTemp);
    EXPECT_EQ(mode.Int16(Line(2)), kEngineSpeed);
    EXPECT_EQ(mode.Int16(Line(5)), 0);
    EXPECT_EQ(mode.Int16(Override(0)), kWaterTemp) << "no exception for the first override line";
    EXPECT_EQ(mode.Int16(Override(1)), kEngineSpeed);
    EXPECT_EQ(mode.Int16(Override(3)), 0);
    EXPECT_EQ(mode.Int16(NumericItem(0, 1)), kEngineSpeed) << "a lone override 2 moves to override 1";
    EXPECT_EQ(mode.Int16(NumericItem(0, 2)), 0);
    EXPECT_EQ(mode.Int16(kAlphaLinesUsed), 3);
    EXPECT_EQ(mode.Int16(Line(2) + kLineItemsUsed), 2);
    EXPECT_EQ(mode.Int16(kOverrideLinesUsed), 2);
    // The top default is empty, yet it counts along with override 1, giving 2.
    EXPECT_EQ(mode.Int16(kNumerics + kNumericItemsUsed), 2);
    // The left position has only its default item, giving 1.
    EXPECT_EQ(mode.Int16(kNumerics + kNumericSize + kNumericItemsUsed), 1);
    EXPECT_EQ(mode.Int16(kNumerics + 2 * kNumericSize + kNumericItemsUsed), 0);
    EXPECT_EQ(Mode(1).Int16(kAlphaLinesUsed), 0);

    // Saved by this window, a second OK leaves the image as it is.
    const std::vector<std::uint8_t> before = Image();
    auto again = Open();
    again->OkButton->click();
    EXPECT_EQ(again->result(), QDialog::Accepted);
    EXPECT_TRUE(Image() == before);
}

TEST_F(DisplayForm, CancelAfterEditsLeavesTheDocument)
{
    SetItem(Mode(0), Line(0), kWaterTemp);
    const std::unique_ptr<CDeviceConfig> saved = Saved();
    auto form = Open();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES);
    Select(*form, form->BottomStringGrid, 0);
    form->DeleteButton->click();
    // The delete did reach the working copy, so the equal documents below are due to Cancel and
    // not to a missing edit.
    EXPECT_EQ(Working(*form, 0).Int16(Line(0)), 0);
    form->CancelButton->click();
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_TRUE(Document.IsEqual(*saved));
}

TEST_F(DisplayForm, EditorsEditTheWorkingCopyAndRefresh)
{
    auto form = Open();
    Select(*form, form->TopOverStringGrid, 1);
    kvrtest::ModalDialogDriver driver;
    driver.Then([](QWidget& window) {
        // A cast to a reference throws if another window opens, so the wrong editor can't go
        // unnoticed.
        auto& editor = dynamic_cast<TFormDisplayNumeric&>(window);
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Top - Override 2"));
        // A cancelled editor that changed channel settings still refreshes.
        editor.RefreshNeeded = 1;
        editor.reject();
    });
    // Written to the document after the form took its copy, so it must not appear in the grid; row
    // 1 is checked for that below.
    Mode(0).SetInt16(NumericItem(0, 2), kWaterTemp); // not in the working copy
    CDisplayBytes working = Working(*form, 0);
    // Written behind the form's back. The grid can show it only if the form refreshes after the
    // editor closes.
    working.SetInt16(NumericItem(0, 1), kEngineSpeed);
    form->ChangeButton->click();
    EXPECT_EQ(Cell(form->TopOverStringGrid, 0, 0).left(12), QStringLiteral("Engine Speed"));
    EXPECT_EQ(Cell(form->TopOverStringGrid, 1, 0), QString());
    EXPECT_FALSE(form->UndoBitBtn->isEnabled()) << "nothing was changed by the editor";
}

} // namespace

namespace {

using namespace display_records;

// A channel description list that a test fills itself. CreateEmpty returns the same type, so a
// list made from this one is again of this kind.
class HandMadeList : public CCfgChanDescList {
public:
    std::unique_ptr<CCfgChanDescList> CreateEmpty() const override { return std::make_unique<HandMadeList>(); }
};

// A KVR document that, once Overloaded is set, generates more channels than
// the logger has slots for: a thousand outputs in a stretch of the image no
// function reads.
class OverloadedDocument : public CDeviceConfigT<Dev_WFT> {
public:
    // Each id gets 8 bytes from here on: id 1 is at 100008 and id 1000 at 108000.
    static constexpr std::int32_t kArea = 100000;

    void BuildChanDescList() override
    {
        if (!Overloaded) {
            CDeviceConfigT<Dev_WFT>::BuildChanDescList();
            return;
        }
        auto list = std::make_unique<HandMadeList>();
        // The list is given the image before it gets descriptions, since these refer to places in
        // it.
        list->SetImage(GetWritableImage(), static_cast<std::size_t>(GetImageSize()));
        for (std::int16_t id = 1; id <= 1000; ++id) {
            WriteImage().SetWord(kArea + 8 * id, id);
            const std::int32_t at = kArea + 8 * id;
            // Each description refers to the id word just written and to the place 2 bytes after
            // it. It also keeps the raw list pointer, which stays valid below because the move
            // hands over the same object.
            CCfgChanDesc desc(list.get(), at, at + 2);
            desc.SetOutput(true);
            list->GetDescs().push_back(desc);
        }
        SetChanDescList(std::move(list));
    }

    // Off at first, so the usual list is built until a test turns this on and builds again.
    bool Overloaded = false;
};

TEST(DisplayFormLimit, AChannelLimitRefusalLeavesTheDocument)
{
    doctest_support::QuietChannelFilers();
    KvrChannelWindowsScope windows;
    OverloadedDocument document;
    document.Overloaded = true;
    // Setting the flag changes nothing by itself; the list has to be built again to hold the
    // thousand channels.
    document.BuildChanDescList();
    // Cloned after the build, because that wrote the thousand ids into the image and they belong
    // to the state to be restored.
    const std::unique_ptr<CDeviceConfig> saved = document.Clone();

    TFormDisplay form(&document, nullptr);
    form.show();
    // Gives the commit a real change: channel 5 in the second line of mode 0. Without an edit,
    // equal documents would not prove that anything was put back.
    form.WorkingSection().Edit(
        [](CDisplayBytes section) { section.SetInt16(ModeOffset(0) + kAlphaLines + kAlphaLineSize, 5); });
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form.OkButton->click();
    ASSERT_EQ(prompts.Asked().size(), 1U);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The maximum number of channels has been exceeded.\n"
                                                  "You should clear some channels and try again."));
    // A refusal keeps the form open, so the user can clear channels and press OK again.
    EXPECT_TRUE(form.isVisible());
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_TRUE(document.IsEqual(*saved)) << "the display section and the indices are put back";
    // Cancel after a refused OK must find nothing left over from that attempt.
    form.CancelButton->click();
    EXPECT_TRUE(document.IsEqual(*saved));
}

} // namespace

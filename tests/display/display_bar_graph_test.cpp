/*
 * Drives the bar graph window and the centre item window against a document image and checks what
 * OK writes back. A test puts values into the stored record first and opens the window afterwards,
 * because the window shows what the record held at that point. It then edits the tick grid or the
 * boxes and clicks OK, or calls the cell check directly. Stored() looks at the record in the
 * document, while BufferInt16() looks at the window's own working copy, so an edit can be told
 * apart from a commit. Message boxes and modal windows are answered by scripts that must be queued
 * before the click that raises them.
 */
#include "display/windows/display_bar_graph.h"
#include "display/windows/display_gear.h"
#include "display/windows/display_rpm_template.h"

#include "app/controls/clip_string_grid.h"
#include "foundation/grid_helpers.h"
#include "foundation/vclfunc.h"
#include "tests/display/display_editors_support.h"
#include "tests/support/scripted_prompts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <memory>

namespace {

using namespace display_records;
using namespace display_test;

class BarGraphEditor : public DisplayEditors {
protected:
    // This is a view into the document, not a copy: SetInt16() on the returned temporary changes
    // the image. It is fetched anew on each call, so a read after OK sees what OK wrote.
    CDisplayBytes Stored(int mode = 0) { return Mode(mode).Part(kBarGraph, kBarGraphSize); }
    // The window is shown without a modal loop, so the test goes on at once, clicks the buttons
    // itself and reads result() afterwards. The caller owns the window, which has no parent.
    std::unique_ptr<TFormDisplayBarGraph> Open(int mode = 0)
    {
        auto form = std::make_unique<TFormDisplayBarGraph>(&Document, nullptr, mode);
        form->setWindowTitle(QStringLiteral("Bar Graph"));
        form->show();
        return form;
    }
    // Writes the channel before the window is built. Both Stored() and Open() default to mode 0,
    // so the two calls mean the same record.
    std::unique_ptr<TFormDisplayBarGraph> OpenOn(std::int16_t channel)
    {
        Stored().SetInt16(kBarChannel, channel);
        return Open();
    }
    // Fills column 2 from row 1 down and blanks the tick numbers in column 1. Row 0 is not
    // touched. A caller that wants a tick number must set it after this call, or it is wiped
    // again.
    static void SetValues(TFormDisplayBarGraph& form, std::initializer_list<const char*> values)
    {
        int row = 1;
        for (const char* value : values) {
            SetGridCell(*form.TickStringGrid, 1, row, QString());
            SetGridCell(*form.TickStringGrid, 2, row++, QString::fromLatin1(value));
        }
        // The rows past the given values are blanked too. Without this a second call with two
        // values would keep rows 3 to 7 of whatever filled the grid before.
        for (; row <= kTickCount; ++row) {
            SetGridCell(*form.TickStringGrid, 1, row, QString());
            SetGridCell(*form.TickStringGrid, 2, row, QString());
        }
    }
    static std::int16_t BufferInt16(const TFormDisplayBarGraph& form, std::size_t offset)
    {
        // CDisplayBytes takes a pointer it may write through, hence the const_cast; the buffer is
        // just read here.
        return CDisplayBytes(const_cast<std::uint8_t*>(form.Buffer().data()), kBarGraphSize).Int16(offset);
    }
};

// No channel is stored here, so the other controls must come up disabled. OK then resets the
// settings that hang on a channel but leaves the tick values alone.
TEST_F(BarGraphEditor, WithoutAChannelOnlyTheChannelCanBeChosen)
{
    CDisplayBytes record = Stored();
    for (int i = 0; i < kTickCount; ++i)
        record.SetInt16(kTickValues + 2 * i, 100 * (i + 1));
    record.SetInt16(kShiftSource, 1);
    record.SetInt16(kPeakHoldTime, 20);
    auto form = Open();
    EXPECT_EQ(form->HelpContext, 1052);
    EXPECT_FALSE(form->TickStringGrid->isEnabled());
    EXPECT_FALSE(form->TickSelectButton->isEnabled());
    EXPECT_FALSE(form->SPShowCheckBox->isEnabled());
    EXPECT_FALSE(form->PHIShowCheckBox->isEnabled());
    EXPECT_FALSE(form->FilterEdit->isEnabled());
    EXPECT_TRUE(form->GroupBoxShiftPointSimple->isHidden());
    Screenshot(*form, "display-bar-graph-empty.png");
    form->ButtonOk->click();
    ASSERT_EQ(form->result(), QDialog::Accepted);
    // The 1 and the 20 stored above come back as 0, while the seven ticks keep 100, 200 and so on
    // up to 700.
    EXPECT_EQ(Stored().Int16(kShiftSource), 0);
    EXPECT_EQ(Stored().Int16(kPeakHoldTime), 0);
    for (int i = 0; i < kTickCount; ++i)
        EXPECT_EQ(Stored().Int16(kTickValues + 2 * i), 100 * (i + 1)) << "tick " << i;
}

TEST_F(BarGraphEditor, TickNumbersAreLimitedByRow)
{
    auto form = OpenOn(kEngineSpeed);
    Screenshot(*form, "display-bar-graph.png");
    kvrtest::ScriptedPrompts prompts;
    // Row 2 takes tick numbers from 0 to 9, so 10 is the smallest number it refuses.
    SetGridCell(*form->TickStringGrid, 1, 2, QStringLiteral("10"));
    prompts.Then(IDOK);
    EXPECT_FALSE(form->CheckTickCells());
    EXPECT_EQ(prompts.Last().Text, IntegerRangeMessage(QStringLiteral("Row 2"), QStringLiteral("10"), 0, 9));
    // A refusal also moves the grid to the offending cell, here the number column of row 2.
    EXPECT_EQ(form->TickStringGrid->currentRow(), 2);
    EXPECT_EQ(form->TickStringGrid->currentColumn(), 1);
    // The bad cell has to be blanked first, or the check would stop at row 2 again and never prove
    // anything about row 5.
    SetGridCell(*form->TickStringGrid, 1, 2, QString());
    // 19 is above the limit of row 2, yet row 5 accepts it.
    SetGridCell(*form->TickStringGrid, 1, 5, QStringLiteral("19"));
    EXPECT_TRUE(form->CheckTickCells());
}

// A tick number has to travel with its value when the rows are sorted, and gaps between the rows
// have to close up.
TEST_F(BarGraphEditor, TicksAreStoredSortedWithTheEmptyRowsLast)
{
    auto form = OpenOn(kEngineSpeed);
    SetValues(*form, {"5000", "", "1000", "3000"});
    // Row 3 holds 1000, the smallest value, so its number 1 must end up in the first stored tick.
    SetGridCell(*form->TickStringGrid, 1, 3, QStringLiteral("1"));
    form->ButtonOk->click();
    ASSERT_EQ(form->result(), QDialog::Accepted);
    // The input 5000, blank, 1000, 3000 is stored as 1000, 3000, 5000 and then zeros. A blank
    // number is stored as 20, both for the used ticks 3000 and 5000 and for the empty rows.
    const std::int16_t values[] = {1000, 3000, 5000, 0, 0, 0, 0};
    const std::int16_t numbers[] = {1, 20, 20, 20, 20, 20, 20};
    for (int i = 0; i < kTickCount; ++i) {
        EXPECT_EQ(Stored().Int16(kTickValues + 2 * i), values[i]) << "tick " << i;
        EXPECT_EQ(Stored().Int16(kTickNumbers + 2 * i), numbers[i]) << "tick " << i;
    }
}

TEST_F(BarGraphEditor, DuplicatesAndHalfBlankRowsAreRefused)
{
    auto form = OpenOn(kEngineSpeed);
    // Taken after OpenOn(), which writes the channel itself; an earlier copy would differ from the
    // final image even when OK stores nothing.
    const std::vector<std::uint8_t> before = Image();
    kvrtest::ScriptedPrompts prompts;
    SetValues(*form, {"2000", "1000", "1000"});
    prompts.Then(IDOK);
    form->ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The table may not contain duplicate values.\nPlease check the table "
                                                  "entries and change or remove one of the points."));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
    // 2000, 1000, 1000 sorts to 1000, 1000, 2000, so the equal values stand in rows 1 and 2.
    // Column 2 is the value column.
    EXPECT_EQ(form->TickStringGrid->currentRow(), 2) << "the later of the two after sorting";
    EXPECT_EQ(form->TickStringGrid->currentColumn(), 2);

    SetValues(*form, {"1000", ""});
    // Row 2 now has a number but no value, which is what makes it half blank. A row with neither
    // is allowed.
    SetGridCell(*form->TickStringGrid, 1, 2, QStringLiteral("4"));
    prompts.Then(IDOK);
    form->ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("One value of a point is blank.\nYou should enter another value in "
                                                  "this row, or leave the entire row blank."));
    EXPECT_EQ(form->TickStringGrid->currentRow(), 2);
    EXPECT_EQ(form->TickStringGrid->currentColumn(), 2);
    // Both refusals leave the window unaccepted and the document unchanged to the byte.
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_TRUE(Image() == before);
}

TEST_F(BarGraphEditor, TickingPeakHoldWithNoHoldTimeGivesTwoSeconds)
{
    for (const char* hold : {"", "0.0"}) {
        // The first pass stores 20 through OK. Without this reset the second pass would start from
        // that hold time and not from zero.
        Stored().SetInt16(kPeakHoldTime, 0);
        auto form = OpenOn(kEngineSpeed);
        ASSERT_FALSE(form->PHIShowCheckBox->isChecked());
        ASSERT_TRUE(form->PHIShowCheckBox->isEnabled());
        form->PHIEdit->setText(QString::fromLatin1(hold));
        form->PHIShowCheckBox->click();
        EXPECT_EQ(form->PHIEdit->text(), QStringLiteral("2.0")) << "from '" << hold << "'";
        EXPECT_TRUE(form->PHIEdit->isEnabled());
        form->ButtonOk->click();
        // The record counts tenths of a second, so the text 2.0 becomes 20.
        EXPECT_EQ(Stored().Int16(kPeakHoldTime), 20);
    }
}

TEST_F(BarGraphEditor, TemplatesAreOfferedForEngineSpeedOnly)
{
    const struct {
        std::int16_t Channel;
        bool Offered;
    } cases[] = {{kEngineSpeed, true}, {kRpmB, true}, {kWaterTemp, false}};
    for (const auto& c : cases) {
        auto form = OpenOn(c.Channel);
        EXPECT_EQ(form->TickSelectButton->isEnabled(), c.Offered) << c.Channel;
    }
}

TEST_F(BarGraphEditor, TheFirstTemplateFillsTheTicksAndACancelledOneDoesNotSurviveOk)
{
    auto form = OpenOn(kEngineSpeed);
    SetValues(*form, {"100", "200"});
    {
        // The click further down opens a modal window and does not return until that window
        // closes, so its handling has to be queued beforehand.
        kvrtest::ModalDialogDriver driver;
        driver.Then([](QWidget& window) {
            auto& templates = dynamic_cast<TFormDisplayRPMTemplate&>(window);
            EXPECT_EQ(templates.ListBox->count(), 12);
            EXPECT_EQ(templates.ListBox->item(0)->text(), QStringLiteral("0 to 4000 rpm"));
            Screenshot(templates, "display-rpm-templates.png");
            // Selecting a row from code is not a mouse click, so the click handler is called by
            // hand afterwards.
            templates.ListBox->setCurrentRow(0);
            templates.ListBoxClick();
            templates.ButtonOk->click();
        });
        form->TickSelectButton->click();
    }
    // The template steps by 1000 up to 3000 and has half steps at 2500 and 3500. Those two carry
    // 255 in place of a number.
    const std::int16_t numbers[] = {0, 1, 2, 255, 3, 255, 4};
    const std::int16_t values[] = {0, 1000, 2000, 2500, 3000, 3500, 4000};
    for (int i = 0; i < kTickCount; ++i) {
        // OK has not been clicked on the bar graph window yet, so the values are looked for in its
        // buffer and not in the document.
        EXPECT_EQ(BufferInt16(*form, kTickNumbers + 2 * i), numbers[i]) << "tick " << i;
        EXPECT_EQ(BufferInt16(*form, kTickValues + 2 * i), values[i]) << "tick " << i;
    }
    EXPECT_EQ(GetGridCell(*form->TickStringGrid, 2, 7), QStringLiteral("4000"));
    EXPECT_EQ(GetGridCell(*form->TickStringGrid, 1, 4), QString()) << "255 shows no number";

    // Replaces the template with values found in neither template, so that anything left by the
    // cancelled choice would show.
    SetValues(*form, {"100", "200"});
    {
        kvrtest::ModalDialogDriver driver;
        driver.Then([](QWidget& window) {
            auto& templates = dynamic_cast<TFormDisplayRPMTemplate&>(window);
            templates.ListBox->setCurrentRow(11);
            templates.ListBoxClick();
            templates.ButtonCancel->click();
        });
        form->TickSelectButton->click();
    }
    form->ButtonOk->click();
    ASSERT_EQ(form->result(), QDialog::Accepted);
    // 100, 200 and then 0 show that neither the first template nor the cancelled last one reached
    // the record.
    EXPECT_EQ(Stored().Int16(kTickValues), 100);
    EXPECT_EQ(Stored().Int16(kTickValues + 2), 200);
    EXPECT_EQ(Stored().Int16(kTickValues + 4), 0);
    EXPECT_EQ(Stored().Int16(kTickNumbers), kNoTickNumber);
}

// Uses mode 1 and not 0, so a window that ignored its mode would change bytes outside the allowed
// range.
TEST_F(BarGraphEditor, TheCentreItemClearsItsByte28AndWritesOnlyItsRecord)
{
    Mode(1).SetInt16(display_records::kGear + kGearChannel, kGearChannelId);
    Mode(1).SetInt16(display_records::kGear + kGearCleared, 7);
    Mode(1).SetInt16(display_records::kGear + 14, 3);
    // Copied after the three writes above, so the comparison at the end sees just what OK changed.
    const std::vector<std::uint8_t> before = Image();
    TFormDisplayGear form(&Document, nullptr, 1);
    form.show();
    EXPECT_EQ(form.HelpContext, 1053);
    EXPECT_EQ(form.ChannelEdit->text(), QStringLiteral("Gear"));
    Screenshot(form, "display-centre.png");
    form.ButtonOk->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Mode(1).Int16(display_records::kGear + kGearCleared), 0);
    EXPECT_EQ(Mode(1).Int16(display_records::kGear + 14), 3);
    // Two bytes are allowed to differ, the one 16-bit field that goes from 7 to 0. The 3 at offset
    // 14 is outside that range and must stay.
    ExpectChangedOnlyWithin(before, ImageOffset(1, display_records::kGear + kGearCleared), 2);
}

} // namespace

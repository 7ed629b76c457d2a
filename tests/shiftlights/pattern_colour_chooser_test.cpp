/*
 * Tests the colour chooser, which ties a colour list, a brightness edit with its up-down and a
 * swatch to one 32-bit colour, and the control groups that turn rows of boxes into bit masks. The
 * colour's top byte holds the brightness, shown as a percentage, and the lower three bytes pick
 * the list entry. SetColour fills the controls and GetColour rebuilds the value from them, with
 * ValidateBrightness handling the typed text. The mask tests write a mask into eight boxes and
 * read it back while some are disabled.
 */
#include "shiftlights/pattern_colour_chooser.h"

#include "shiftlights/up_down.h"
#include "tests/support/scripted_prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace YRKPattern;

namespace {

// The seven controls of one chooser on a parent widget.
struct ChooserFixture : ::testing::Test {
    // The window is the parent of the controls and deletes them. The chooser holds pointers to
    // them and is declared last, so it is destroyed before they are.
    QWidget window;
    QLabel* caption = new QLabel("&Colour :", &window);
    QLabel* brightnessLabel = new QLabel("&Brightness :", &window);
    QLabel* percent = new QLabel("%", &window);
    TLightShape* swatch = new TLightShape(&window);
    QComboBox* list = new QComboBox(&window);
    QLineEdit* edit = new QLineEdit(&window);
    TUpDown* upDown = new TUpDown(&window);
    std::unique_ptr<CColourController> chooser =
        std::make_unique<CColourController>(caption, brightnessLabel, percent, swatch, list, edit, upDown);

    QString Shown() const { return list->currentText(); }
};

TEST_F(ChooserFixture, StartsWithNineColoursAndNoSelection)
{
    ASSERT_EQ(list->count(), 9);
    EXPECT_EQ(list->itemText(8), "Black (Off)");
    EXPECT_EQ(list->itemData(8).toInt(), 8);
    // A QComboBox normally selects the first item added to an empty list, so an index of -1 has to
    // be set on purpose.
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(CColourController::FromEdit(edit), chooser.get());
}

TEST_F(ChooserFixture, SetColourShowsTheEntryAndItsBrightness)
{
    struct Case {
        std::uint32_t colour;
        std::uint32_t fallback;
        const char* name;
        const char* percent;
    };
    // A colour of 0 means unset and takes the fallback. Black is 0x010101 so that it differs from
    // unset, and it shows 100 even with a top byte of 0. Otherwise the top byte becomes a
    // percentage: 0x80 is 128, and 128 * 100 / 255 = 50.2 shows as 50.
    const Case cases[] = {
        {0, 0xFFFF0000, "Red", "100"},
        {0, 0x00010101, "Black (Off)", "100"},
        {0x00010101, 0xFFFF0000, "Black (Off)", "100"},
        {0x80FFA500, 0xFFFF0000, "Orange", "50"},
        {0x40123456, 0xFF00FF00, "Red", "25"}, // unknown colours show as red
        {0xFF123456, 0xFF123456, "Red", "100"},
        {0x4000FFFF, 0xFFFF0000, "Cyan", "25"},
    };
    for (const Case& c : cases) {
        chooser->SetColour(c.colour, c.fallback);
        EXPECT_EQ(Shown(), c.name) << std::hex << c.colour;
        EXPECT_EQ(edit->text(), c.percent) << std::hex << c.colour;
        EXPECT_EQ(upDown->Position(), QString(c.percent).toInt());
    }
}

TEST_F(ChooserFixture, GetColourPutsTheBrightnessInTheTopByte)
{
    chooser->SetColour(0x00010101, 0);
    EXPECT_EQ(chooser->GetColour(), 0xFF010101u);
    chooser->SetColour(0x80FFA500, 0);
    // 50 percent of 255 is 127.5, which has to round up to 128 (0x80) for the colour to survive
    // the round trip; cutting it off would give 0x7F.
    EXPECT_EQ(chooser->GetColour(), 0x80FFA500u);
    edit->setText("0");
    // Brightness 0 clears the top byte but keeps the colour bytes, so the result is not the unset
    // value 0.
    EXPECT_EQ(chooser->GetColour(), 0x00FFA500u);
    list->setCurrentIndex(-1);
    edit->setText("100");
    EXPECT_EQ(chooser->GetColour(), 0xFFFF0000u) << "no selection is red";
}

TEST_F(ChooserFixture, ValidateBrightnessLimitsAndRefusesText)
{
    std::uint32_t brightness = 0;
    edit->setText("150");
    // Numbers out of range are corrected in the edit and still count as valid. The result comes
    // back already shifted into the top byte, so 100 gives 0xFF000000.
    EXPECT_TRUE(chooser->ValidateBrightness(true, &brightness));
    EXPECT_EQ(edit->text(), "100");
    EXPECT_EQ(brightness, 0xFF000000u);
    edit->setText("-5");
    EXPECT_TRUE(chooser->ValidateBrightness(true, &brightness));
    EXPECT_EQ(edit->text(), "0");
    EXPECT_EQ(brightness, 0u);
    edit->setText("50");
    EXPECT_TRUE(chooser->ValidateBrightness(false, &brightness));
    EXPECT_EQ(brightness, 0x80000000u);

    edit->setText("abc");
    EXPECT_FALSE(chooser->ValidateBrightness(false, &brightness)) << "no message unless asked";
    // A failed check still writes full brightness to the output, replacing the 0x80000000 from the
    // call before.
    EXPECT_EQ(brightness, 0xFF000000u);
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        // The output pointer may be null when just the verdict and the message are wanted.
        EXPECT_FALSE(chooser->ValidateBrightness(true, nullptr));
        ASSERT_EQ(prompts.Asked().size(), 1u);
        EXPECT_EQ(prompts.Last().Caption, "Invalid Brightness");
        EXPECT_EQ(prompts.Last().Text, "'abc' is not a valid entry for brightness.\n\n"
                                       "Please enter a value between 0 and 100 to continue.");
    }
    EXPECT_EQ(edit->text(), "abc");
    list->setCurrentIndex(0);
    EXPECT_EQ(chooser->GetColour(), 0xFFFF0000u) << "the bare table colour";
}

TEST_F(ChooserFixture, RefreshPaintsTheSwatchAndEnablesTheControls)
{
    chooser->SetColour(0xFF00FF00, 0);
    chooser->Refresh();
    EXPECT_EQ(swatch->Brush().style(), Qt::SolidPattern);
    EXPECT_EQ(swatch->Brush().color(), QColor(0, 253, 0));
    chooser->SetEnabled(false);
    // No Refresh is called in between, so SetEnabled has to repaint the swatch itself.
    EXPECT_EQ(swatch->Brush().style(), Qt::BDiagPattern);
    EXPECT_EQ(swatch->Brush().color(), QColor(Qt::black));
    // The list type is spelled out because the controls have different pointer types, from which
    // no common type could be deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{caption, brightnessLabel, percent, swatch, list, edit, upDown})
        EXPECT_FALSE(control->isEnabled());
    chooser->SetEnabled(true);
    EXPECT_TRUE(upDown->isEnabled());
}

TEST_F(ChooserFixture, TheUpDownStepsFromTheTypedTextWithinItsRange)
{
    edit->setText("99");
    upDown->StepUp();
    EXPECT_EQ(edit->text(), "100");
    upDown->StepUp();
    EXPECT_EQ(edit->text(), "100");
    edit->setText("xyz");
    // The text 'xyz' gives no number to step from, so the position set here supplies it: 40 - 1 =
    // 39.
    upDown->SetPosition(40);
    upDown->StepDown();
    EXPECT_EQ(edit->text(), "39");
}

struct GroupFixture : ::testing::Test {
    QWidget window;
    CControlGroup<QComboBox> combos;
    CControlGroup<QCheckBox> ticks;

    GroupFixture()
    {
        for (int i = 0; i < 8; ++i) {
            combos.Add(new QComboBox(&window));
            ticks.Add(new QCheckBox(QString::number(i + 1), &window));
        }
        combos.AddColourItems();
    }
};

TEST_F(GroupFixture, ComboMasksSelectColourOneForSetBits)
{
    ASSERT_EQ(combos.At(0)->count(), 2);
    // The item order is the reverse of the bit values: index 0 carries data 1 and index 1 carries
    // data 0. A set bit therefore selects index 0.
    EXPECT_EQ(combos.At(0)->itemData(0).toInt(), 1);
    EXPECT_EQ(combos.At(0)->itemData(1).toInt(), 0);
    combos.SetMask(0xFFFF);
    for (QComboBox* combo : combos.Controls())
        EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combos.GetMask(), 0x00FF) << "nothing above the eight lights";

    combos.SetMask(0x0005);
    EXPECT_EQ(combos.GetMask(), 0x0005);
    // Boxes 0 and 2 were set by 0x0005. This enables box 2 and disables box 0, whose bit then
    // drops out of the mask although its selection was not changed.
    combos.EnableByMask(0x0004);
    EXPECT_FALSE(combos.At(0)->isEnabled());
    EXPECT_TRUE(combos.At(2)->isEnabled());
    EXPECT_EQ(combos.GetMask(), 0x0004) << "disabled boxes read as Colour 2";
}

TEST_F(GroupFixture, CheckMasksIgnoreDisabledBoxes)
{
    // 0x0083 is bits 0, 1 and 7. Disabling box 1 takes away 0x02 and leaves 0x0081.
    ticks.SetMask(0x0083);
    EXPECT_TRUE(ticks.At(7)->isChecked());
    EXPECT_FALSE(ticks.At(2)->isChecked());
    EXPECT_EQ(ticks.GetMask(), 0x0083);
    ticks.At(1)->setEnabled(false);
    EXPECT_EQ(ticks.GetMask(), 0x0081);
    ticks.EnableAll(false);
    // The ticks are still set; with every box disabled none of them counts.
    EXPECT_EQ(ticks.GetMask(), 0);
}

} // namespace

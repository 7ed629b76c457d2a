#include "display/windows/display_alpha.h"
#include "display/windows/display_alpha_detail.h"

#include "foundation/vclfunc.h"
#include "tests/display/display_editors_support.h"
#include "tests/support/scripted_prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>
#include <QKeyEvent>

#include <cstring>
#include <memory>

namespace {

using namespace display_records;
using namespace display_test;

class AlphaEditor : public DisplayEditors {
protected:
    std::size_t LineOffset(bool override, int line)
    {
        return override ? kOverrideLines + kOverrideLineSize * line : kAlphaLines + kAlphaLineSize * line;
    }
    CDisplayBytes StoredLine(int mode, bool override, int line)
    {
        return Mode(mode).Part(LineOffset(override, line), override ? kOverrideLineSize : kAlphaLineSize);
    }
    void StoreValue(int mode, bool override, int line, int value, std::int16_t channel, std::int16_t decimals)
    {
        CDisplayBytes item = StoredLine(mode, override, line).Part(kAlphaItemSize * value, kAlphaItemSize);
        item.SetInt16(kItemChannel, channel);
        item.SetInt16(kItemDecimals, decimals);
    }
    std::unique_ptr<TFormDisplayAlpha> Open(int mode, bool override, int line)
    {
        auto form = std::make_unique<TFormDisplayAlpha>(&Document, nullptr, mode);
        form->setWindowTitle(override ? QStringLiteral("Bottom Override - line %1").arg(line + 1)
                                      : QStringLiteral("Bottom - line %1").arg(line + 1));
        form->LineIndex = line;
        form->Override = override;
        form->show();
        return form;
    }
};

TEST_F(AlphaEditor, AnEmptyLineOpensWithOnlyTheFirstValueEnabled)
{
    auto form = Open(0, false, 4);
    EXPECT_EQ(form->HelpContext, 1055);
    EXPECT_TRUE(form->GroupBoxShow->isHidden());
    EXPECT_FALSE(form->OverridesActiveLabel->isHidden());
    EXPECT_EQ(form->Values[0]->GroupBox1->title(), QStringLiteral("Value 1"));
    EXPECT_TRUE(form->Values[0]->CheckBoxEnable->isChecked());
    EXPECT_TRUE(form->Values[0]->ChannelSelectButton->isEnabled());
    for (int i : {1, 2}) {
        EXPECT_FALSE(form->Values[i]->CheckBoxEnable->isChecked()) << i;
        EXPECT_FALSE(form->Values[i]->ChannelSelectButton->isEnabled()) << i;
        EXPECT_FALSE(form->Values[i]->ChannelEdit->isEnabled()) << i;
    }
    Screenshot(*form, "display-alpha-line.png");
}

TEST_F(AlphaEditor, TheDigitPatternsFollowTheNumberOfValues)
{
    StoreValue(0, false, 0, 0, kWaterTemp, 1);
    auto form = Open(0, false, 0);
    EXPECT_EQ(form->Values[0]->MaxValLabel->text(), QStringLiteral("9999.9"));
    form->Values[1]->CheckBoxEnable->click();
    PickWith(form->Values[1]->ChannelSelectButton, kWaterTemp);
    for (TFormDisplayAlphaDetail* value : form->Values)
        EXPECT_EQ(value->DigitPattern(), 1);
    EXPECT_EQ(form->Values[0]->MaxValLabel->text(), QStringLiteral("999.9"));
    EXPECT_EQ(form->Values[1]->MaxValLabel->text(), QStringLiteral("999.9"));
    EXPECT_EQ(form->Values[1]->AbbrevEdit->text(), QStringLiteral("WaterT")) << "the channel's abbreviation";

    form->Values[2]->CheckBoxEnable->click();
    PickWith(form->Values[2]->ChannelSelectButton, kWaterTemp);
    EXPECT_EQ(form->Values[0]->MaxValLabel->text(), QStringLiteral("999.9"));
    EXPECT_EQ(form->Values[1]->MaxValLabel->text(), QStringLiteral("99.9"));
    EXPECT_EQ(form->Values[2]->MaxValLabel->text(), QStringLiteral("999.9"));
    Screenshot(*form, "display-alpha-three-values.png");

    form->Values[2]->CheckBoxEnable->click();
    form->Values[1]->CheckBoxEnable->click();
    EXPECT_FALSE(form->Values[1]->HasChannel());
    EXPECT_EQ(form->Values[0]->MaxValLabel->text(), QStringLiteral("9999.9"));
}

TEST_F(AlphaEditor, AnOverrideWithAZeroHoldGetsFiveSecondsOnceAValueHasAChannel)
{
    auto empty = Open(0, true, 1);
    EXPECT_EQ(empty->HoldTimeEdit->text(), QStringLiteral("0.0"));
    EXPECT_EQ(empty->HelpContext, 1056);
    PickWith(empty->Values[0]->ChannelSelectButton, kWaterTemp);
    EXPECT_EQ(empty->HoldTimeEdit->text(), QStringLiteral("5.0"));

    StoreValue(0, true, 2, 1, kWaterTemp, 1);
    auto stored = Open(0, true, 2);
    EXPECT_EQ(stored->HoldTimeEdit->text(), QStringLiteral("5.0"));
    Screenshot(*stored, "display-alpha-override.png");
}

TEST_F(AlphaEditor, OkOnAnEmptyBottomLineWritesOnlyThatLine)
{
    CDisplayBytes line = StoredLine(1, false, 6);
    line.Data()[50] = 0x33; // inside the line, beyond any field the editor shows
    StoredLine(1, false, 7).Data()[0] = 0x44;
    const std::vector<std::uint8_t> before = Image();
    auto form = Open(1, false, 6);
    form->ButtonOk->click();
    ASSERT_EQ(form->result(), QDialog::Accepted);
    ExpectChangedOnlyWithin(before, ImageOffset(1, LineOffset(false, 6)), kAlphaLineSize);
    EXPECT_EQ(StoredLine(1, false, 6).Int16(kLineItemsUsed), 0);
    EXPECT_EQ(StoredLine(1, false, 7).Data()[0], 0x44);
}

TEST_F(AlphaEditor, AnOverrideWithNoValueInUseLosesItsShowSettings)
{
    CDisplayBytes line = StoredLine(0, true, 3);
    line.SetInt16(kOverrideShowMode, 2);
    line.SetInt16(kOverrideShowChannel, kShowSwitch);
    line.SetInt16(kOverrideHoldTime, 30);
    auto form = Open(0, true, 3);
    EXPECT_TRUE(form->ShowChannelRadioButton->isChecked());
    EXPECT_EQ(form->ShowChannelEdit->text(), QStringLiteral("Show Switch"));
    form->ButtonOk->click();
    ASSERT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(StoredLine(0, true, 3).Int16(kOverrideShowMode), 0);
    EXPECT_EQ(StoredLine(0, true, 3).Int16(kOverrideShowChannel), 0);
    EXPECT_EQ(StoredLine(0, true, 3).Int16(kOverrideHoldTime), 30);
}

TEST_F(AlphaEditor, AZeroHoldAsksAndANegativeOneFailsTheRange)
{
    StoreValue(2, true, 0, 0, kWaterTemp, 1);
    const std::vector<std::uint8_t> before = Image();
    auto form = Open(2, true, 0);
    kvrtest::ScriptedPrompts prompts;
    form->HoldTimeEdit->setText(QStringLiteral("0"));
    prompts.Then(IDNO);
    form->ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The specified hold time is zero seconds.  Are you sure you want to "
                                                  "use this value ?"));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Bottom Override - line 1"));
    EXPECT_EQ(form->focusWidget(), form->HoldTimeEdit);

    form->HoldTimeEdit->setText(QStringLiteral("-1"));
    prompts.Then(IDOK);
    form->ButtonOk->click();
    ASSERT_EQ(prompts.Asked().size(), 2U) << "no question for a negative hold time";
    EXPECT_EQ(prompts.Last().Text, UnitsValueRangeMessage(QStringLiteral("hold time"), QStringLiteral("-1"), 0, 32767,
                                                          DisplayUnits(2, 2, -1, -1)));
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_TRUE(Image() == before);

    form->HoldTimeEdit->setText(QStringLiteral("1.5"));
    form->ButtonOk->click();
    ASSERT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(StoredLine(2, true, 0).Int16(kOverrideHoldTime), 15);
    EXPECT_EQ(StoredLine(2, true, 0).Int16(kOverrideShowMode), 1);
    EXPECT_EQ(StoredLine(2, true, 0).Int16(kLineItemsUsed), 1);
}

TEST_F(AlphaEditor, TheLabelEditRefusesAnEighthCharacter)
{
    StoreValue(0, false, 0, 0, kWaterTemp, 1);
    auto form = Open(0, false, 0);
    QLineEdit* label = form->Values[0]->AbbrevEdit;
    label->clear();
    for (const QChar c : QStringLiteral("ABCDEFGH")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c.unicode() - 'A'), Qt::NoModifier, QString(c));
        QApplication::sendEvent(label, &press);
    }
    EXPECT_EQ(label->text(), QStringLiteral("ABCDEFG"));
}

TEST_F(AlphaEditor, ARefusedScalingIsReportedByTheValueEditor)
{
    StoreValue(0, false, 0, 1, kEngineSpeed, 0);
    const std::vector<std::uint8_t> before = Image();
    auto form = Open(0, false, 0);
    form->Values[1]->DPEdit->setText(QStringLiteral("5"));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form->ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Number of decimals is outside the range for this channel."));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Change Message"));
    EXPECT_EQ(form->focusWidget(), form->Values[1]->DPEdit);
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_TRUE(Image() == before);
}

TEST_F(AlphaEditor, HMmSSelectsMinutesInTheValueEditor)
{
    StoreValue(0, false, 0, 0, kRunTime, 0);
    StoredLine(0, false, 0).SetInt16(kItemUnits, 2);
    auto form = Open(0, false, 0);
    TFormDisplayAlphaDetail* value = form->Values[0];
    const int index = value->FormatComboBox->findText(QStringLiteral("H.MM.S"));
    ASSERT_GE(index, 0);
    value->FormatComboBox->setCurrentIndex(index);
    value->FormatComboBoxChange();
    EXPECT_EQ(value->UnitsComboBox->currentData().toInt(), 3);
    EXPECT_EQ(value->DPEdit->text(), QStringLiteral("0"));
    EXPECT_FALSE(value->UnitsComboBox->isEnabled());
}

} // namespace

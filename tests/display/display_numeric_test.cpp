#include "display/windows/display_numeric.h"

#include "config/document/device_config_helper_t.h"
#include "display/display_formats.h"
#include "tests/display/display_editors_support.h"
#include "tests/support/scripted_prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <cstring>
#include <memory>

namespace {

using namespace display_records;
using namespace display_test;

class NumericEditor : public DisplayEditors {
protected:
    // The item's record in the working image.
    CDisplayBytes StoredItem(int mode, int position, int item)
    {
        return Mode(mode).Part(kNumerics + kNumericSize * position + kNumericItemSize * item, kNumericItemSize);
    }
    std::unique_ptr<TFormDisplayNumeric> Open(int mode, int position, int item)
    {
        auto form = std::make_unique<TFormDisplayNumeric>(&Document, nullptr, item, position, mode);
        form->setWindowTitle(QStringLiteral("Left - Override 1"));
        form->show();
        return form;
    }
    static std::int16_t Int16(const TFormDisplayNumeric& form, std::size_t offset)
    {
        std::uint8_t* data = const_cast<std::uint8_t*>(form.Buffer().data());
        return CDisplayBytes(data, kNumericSize).Int16(offset);
    }
};

TEST_F(NumericEditor, ANewOverrideAsksBeforeAZeroHoldTime)
{
    const std::vector<std::uint8_t> before = Image();
    auto form = Open(0, 1, 1);
    EXPECT_EQ(form->HelpContext, 1061);
    EXPECT_EQ(form->HoldTimeEdit->text(), QStringLiteral("0.0"));
    EXPECT_FALSE(form->HoldTimeEdit->isHidden());
    EXPECT_TRUE(form->OverridesActiveLabel->isHidden());
    EXPECT_TRUE(form->LabelEdit->isHidden());
    Screenshot(*form, "display-numeric-override.png");

    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO);
    form->ButtonOk->click();
    ASSERT_EQ(prompts.Asked().size(), 1U);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The specified hold time is zero seconds.  Are you sure you want to "
                                                  "use this value ?"));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Left - Override 1"));
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING);
    EXPECT_TRUE(form->isVisible()) << "the window stays open";
    EXPECT_EQ(form->focusWidget(), form->HoldTimeEdit);
    EXPECT_TRUE(Image() == before);

    prompts.Then(IDYES);
    form->ButtonOk->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    ExpectChangedOnlyWithin(before, ImageOffset(0, kNumerics + kNumericSize + kNumericItemSize), kNumericItemSize);
}

TEST_F(NumericEditor, TheDefaultItemHasNoShowControls)
{
    auto form = Open(0, 0, 0);
    EXPECT_EQ(form->HelpContext, 1060);
    EXPECT_TRUE(form->HoldTimeEdit->isHidden());
    EXPECT_TRUE(form->ShowChannelRadioButton->isHidden());
    EXPECT_FALSE(form->OverridesActiveLabel->isHidden());
    EXPECT_FALSE(form->RPMCheckBox->isHidden());
    EXPECT_FALSE(form->FUELCheckBox->isHidden());
    EXPECT_TRUE(form->OTCheckBox->isHidden());
    EXPECT_TRUE(form->SPEEDCheckBox->isHidden());
    Screenshot(*form, "display-numeric-top.png");
}

TEST_F(NumericEditor, PickingAChannelForAZeroHoldSetsFiveSecondsAndShowOnUpdate)
{
    List(kWaterTemp, "Water Temp", 0, 0, -1, "WaterT", 250);
    auto form = Open(0, 1, 2);
    PickWith(form->ChannelSelectButton, kWaterTemp);
    EXPECT_EQ(form->ChannelEdit->text(), QStringLiteral("Water Temp"));
    EXPECT_EQ(form->HoldTimeEdit->text(), QStringLiteral("5.0"));
    EXPECT_TRUE(form->ShowUpdateRadioButton->isChecked());
    EXPECT_EQ(form->FilterEdit->text(), QStringLiteral("250"));
    EXPECT_EQ(form->DPEdit->text(), QStringLiteral("1"));
    EXPECT_EQ(form->MaxValLabel->text(), QStringLiteral("199.9"));
    form->ButtonOk->click();
    ASSERT_EQ(form->result(), QDialog::Accepted);
    const CDisplayBytes item = StoredItem(0, 1, 2);
    EXPECT_EQ(item.Int16(kItemChannel), kWaterTemp);
    EXPECT_EQ(item.Int16(kNumericHoldTime), 50);
    EXPECT_EQ(item.Int16(kNumericShowMode), 1);
    EXPECT_EQ(item.Int16(kItemFilter), 250);
}

TEST_F(NumericEditor, TimeChannelsInHundredthsGetSsHhExceptTheDecimalLapTime)
{
    const struct {
        std::int16_t Channel;
        const char* Format;
    } cases[] = {{kLapTimeDecimal, "Decimal"}, {kSplitTime, "SS.HH"}};
    for (const auto& c : cases) {
        auto form = Open(0, 1, 0);
        PickWith(form->ChannelSelectButton, c.Channel);
        EXPECT_EQ(form->FormatComboBox->currentText(), QString::fromLatin1(c.Format)) << c.Channel;
        EXPECT_EQ(Int16(*form, kItemFormat), c.Channel == kSplitTime ? DISPLAY_FORMAT_SS_HH : DISPLAY_FORMAT_DECIMAL);
    }
}

TEST_F(NumericEditor, TheMinAndMaxSpeedChannelsLightMinOnTheLeftAndMaxOnTheRight)
{
    const struct {
        int Position;
        std::int16_t Channel;
        std::uint16_t Flags;
    } cases[] = {
        {1, kSpeedMax, 192},
        {1, kSpeedMin, 128},
        {2, kSpeedMin, 192},
        {2, kSpeedMax, 128},
    };
    for (const auto& c : cases) {
        auto form = Open(0, c.Position, 0);
        PickWith(form->ChannelSelectButton, c.Channel);
        EXPECT_EQ(static_cast<std::uint16_t>(Int16(*form, kNumericLabelFlags)), c.Flags)
            << "position " << c.Position << " channel " << c.Channel;
        form->ButtonOk->click();
        ASSERT_EQ(form->result(), QDialog::Accepted);
        EXPECT_EQ(StoredItem(0, c.Position, 0).UInt16(kNumericLabelFlags), c.Flags);
    }
}

TEST_F(NumericEditor, OnTheRightTheMinBoxStaysHiddenAndIsNeverCollected)
{
    for (int position : {1, 2}) {
        StoredItem(0, position, 0).SetInt16(kItemChannel, kWaterTemp);
        auto form = Open(0, position, 0);
        EXPECT_EQ(form->MINCheckBox->isHidden(), position == 2);
        EXPECT_EQ(form->MAXCheckBox->isHidden(), position == 1);
        form->MINCheckBox->setChecked(true);
        form->ButtonOk->click();
        ASSERT_EQ(form->result(), QDialog::Accepted);
        EXPECT_EQ(StoredItem(0, position, 0).UInt16(kNumericLabelFlags), position == 1 ? 64 : 0) << position;
        if (position == 2)
            Screenshot(*form, "display-numeric-right.png");
    }
}

TEST_F(NumericEditor, HhMmSelectsMinutesAndNoDecimalsUntilDecimalIsChosenAgain)
{
    CDisplayBytes stored = StoredItem(0, 2, 0);
    stored.SetInt16(kItemChannel, kRunTime);
    stored.SetInt16(kItemUnits, 2);
    stored.SetInt16(kItemDecimals, 0);
    auto form = Open(0, 2, 0);
    ASSERT_TRUE(form->UnitsComboBox->isEnabled());
    const auto choose = [&form](const char* format) {
        const int index = form->FormatComboBox->findText(QString::fromLatin1(format));
        ASSERT_GE(index, 0) << format;
        form->FormatComboBox->setCurrentIndex(index);
        form->FormatComboBoxChange();
    };
    choose("HH.MM");
    EXPECT_EQ(form->UnitsComboBox->currentData().toInt(), 3);
    EXPECT_EQ(form->DPEdit->text(), QStringLiteral("0"));
    EXPECT_FALSE(form->UnitsComboBox->isEnabled());
    EXPECT_FALSE(form->DPEdit->isEnabled());
    EXPECT_FALSE(form->DPUpDown->isEnabled());
    EXPECT_EQ(form->MaxValLabel->text(), QStringLiteral("99.59"));
    choose("Decimal");
    EXPECT_TRUE(form->UnitsComboBox->isEnabled());
    EXPECT_TRUE(form->DPEdit->isEnabled());
    EXPECT_EQ(form->UnitsComboBox->currentData().toInt(), 3);
    EXPECT_EQ(form->DPEdit->text(), QStringLiteral("0"));
}

TEST_F(NumericEditor, ARefusedScalingNamesTheDecimalsAndStoresNothing)
{
    StoredItem(0, 1, 0).SetInt16(kItemChannel, kEngineSpeed);
    const std::vector<std::uint8_t> before = Image();
    auto form = Open(0, 1, 0);
    form->DPEdit->setText(QStringLiteral("5"));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form->ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Number of decimals is outside the range for this channel."));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(form->focusWidget(), form->DPEdit);
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_TRUE(Image() == before);
}

TEST_F(NumericEditor, OkWritesTheItemsFieldsAndKeepsItsLabel)
{
    CDisplayBytes stored = StoredItem(1, 2, 0);
    stored.SetInt16(kItemChannel, kWaterTemp);
    stored.SetInt16(kItemDecimals, 1);
    std::memcpy(stored.Data() + kNumericLabel, "Water", 5);
    stored.Data()[20] = 0x5A; // bytes the editor does not own
    stored.Data()[24] = 0x6B;
    stored.Data()[65] = 0x7C;
    const std::vector<std::uint8_t> before = Image();
    auto form = Open(1, 2, 0);
    form->FilterEdit->setText(QStringLiteral("120"));
    form->SPEEDCheckBox->setChecked(true);
    form->ButtonOk->click();
    ASSERT_EQ(form->result(), QDialog::Accepted);

    std::uint8_t expected[kNumericItemSize];
    std::memcpy(expected, before.data() + ImageOffset(1, kNumerics + 2 * kNumericSize), kNumericItemSize);
    const CDisplayBytes want(expected, kNumericItemSize);
    ASSERT_TRUE(Document.GetHelperT()->SetChannelScaling(expected, 0, 1));
    want.SetInt16(kItemFilter, 120);
    want.SetInt16(kNumericLabelFlags, 128);
    EXPECT_EQ(std::memcmp(stored.Data(), expected, kNumericItemSize), 0);
    EXPECT_EQ(std::memcmp(stored.Data() + kNumericLabel, "Water", 6), 0) << "the label is kept";
    ExpectChangedOnlyWithin(before, ImageOffset(1, kNumerics + 2 * kNumericSize), kNumericItemSize);
}

TEST_F(NumericEditor, CancelLeavesTheImageAsItWas)
{
    StoredItem(0, 0, 0).SetInt16(kItemChannel, kEngineSpeed);
    const std::vector<std::uint8_t> before = Image();
    auto form = Open(0, 0, 0);
    PickWith(form->ChannelSelectButton, kRpmB);
    form->RPMCheckBox->setChecked(false);
    form->ButtonCancel->click();
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_TRUE(Image() == before);
}

} // namespace

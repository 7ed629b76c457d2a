#include "display/windows/display_settings.h"

#include "channels/units/display_units.h"
#include "config/checks/condition_list.h"
#include "foundation/vclfunc.h"
#include "setup/conditions/condition_panels.h"
#include "tests/display/display_editors_support.h"
#include "tests/support/scripted_prompts.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstring>
#include <vector>

namespace {

using namespace display_records;
using namespace display_test;

class DisplayOptions : public DisplayEditors {
protected:
    std::size_t SettingsOffset(int mode) { return kModeSettings + kModeSettingsSize * mode; }
    CDisplayBytes Settings(int mode)
    {
        return CDisplayBytes(Section(), kSetupSize).Part(SettingsOffset(mode), kModeSettingsSize);
    }
    std::vector<std::uint8_t> SectionBytes(std::size_t offset, std::size_t bytes)
    {
        return {Section() + offset, Section() + offset + bytes};
    }
    static COMPARISON Switch(std::int16_t delay)
    {
        COMPARISON c = NewComparison();
        c.Channel = kShowSwitch;
        c.Operator = COMPARE_TRUE;
        c.Delay = delay;
        return c;
    }
    void StoreConditions(int mode, std::int16_t delay)
    {
        COMPARISON c = Switch(delay);
        std::memcpy(Settings(mode).Data(), &c, sizeof c);
        Settings(mode).SetInt16(kModeComparisonCount, 1);
    }
};

TEST_F(DisplayOptions, NoTimeoutOpensWithTheEditDisabledAndClosesWithZero)
{
    Mode(1).SetInt16(kBottomTimeout, 0);
    TFormDisplaySettings form(&Document, nullptr, 1);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("PRACTICE Display Options"));
    EXPECT_EQ(form.LabelConditionDesc->text(),
              QStringLiteral("Select PRACTICE mode if any of the following conditions apply"));
    EXPECT_EQ(form.HelpContext, 1066);
    EXPECT_TRUE(form.NoTimeoutRadioButton->isChecked());
    EXPECT_FALSE(form.AfterEdit->isEnabled());
    EXPECT_FALSE(form.AfterLabel->isEnabled());
    EXPECT_EQ(form.AfterEdit->text(), QStringLiteral("0.0"));
    form.show();
    Screenshot(form, "display-options.png");
    form.AfterEdit->setText(QStringLiteral("7"));
    form.CloseButton->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Mode(1).Int16(kBottomTimeout), 0);
    EXPECT_EQ(form.RefreshNeeded, 0);
}

TEST_F(DisplayOptions, TheTimeoutIsStoredInTenthsAndCheckedInItsUnits)
{
    TFormDisplaySettings form(&Document, nullptr, 0);
    EXPECT_EQ(form.AfterRadioButton->text(), QStringLiteral("Return to first &line after :"));
    form.AfterRadioButton->click();
    EXPECT_TRUE(form.AfterEdit->isEnabled());
    form.AfterEdit->setText(QStringLiteral("x"));
    const std::vector<std::uint8_t> before = Image();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form.CloseButton->click();
    EXPECT_EQ(prompts.Last().Text,
              UnitsValueRangeMessage(QStringLiteral("timeout"), QStringLiteral("x"), 0, 32767, GetTimeoutUnits()));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("RACE Display Options"));
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_TRUE(Image() == before) << "nothing stored";

    form.AfterEdit->setText(QStringLiteral("2.5"));
    form.CloseButton->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Mode(0).Int16(kBottomTimeout), 25);
    EXPECT_EQ(form.RefreshNeeded, 0) << "the timeout alone needs no refresh";

    TFormDisplaySettings again(&Document, nullptr, 0);
    EXPECT_TRUE(again.AfterRadioButton->isChecked());
    EXPECT_EQ(again.AfterEdit->text(), QStringLiteral("2.5"));
}

TEST_F(DisplayOptions, ThePageLabelOptionIsWrittenAtTheClick)
{
    Mode(2).SetInt16(kShowPageLabel, 0);
    const std::vector<std::uint8_t> before = Image();
    TFormDisplaySettings form(&Document, nullptr, 2);
    EXPECT_FALSE(form.CheckBoxShowEnunciator->isChecked());
    form.CheckBoxShowEnunciator->click();
    EXPECT_EQ(Mode(2).Int16(kShowPageLabel), 1);
    form.reject();
    EXPECT_EQ(Mode(2).Int16(kShowPageLabel), 1) << "closed without Close";
    ExpectChangedOnlyWithin(before, ImageOffset(2, kShowPageLabel), 2);
}

TEST_F(DisplayOptions, EditingRaceConditionsKeepsTheOtherModesAndTheBytesAfterThem)
{
    StoreConditions(1, 20);
    StoreConditions(2, 30);
    Settings(1).Data()[100] = 0x41; // spare bytes past the count
    Section()[kModeSettings + 3 * kModeSettingsSize + 5] = 0x42;
    const std::vector<std::uint8_t> others = SectionBytes(SettingsOffset(1), kModeSettingsBlockSize - kModeSettingsSize);
    TFormDisplaySettings form(&Document, nullptr, 0);
    // What the window read is what it writes back.
    Settings(2).Data()[3] = 0x77;
    COMPARISON edited[kModeComparisons] = {Switch(10), Switch(55)};
    edited[1].NewRow = 1;
    form.ConditionPanel->Box->LoadComparisons(edited);
    form.CloseButton->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.RefreshNeeded, 1);
    EXPECT_TRUE(SectionBytes(SettingsOffset(1), kModeSettingsBlockSize - kModeSettingsSize) == others);
    EXPECT_EQ(Settings(0).Int16(kModeComparisonCount), 2);
    COMPARISON second;
    std::memcpy(&second, Settings(0).Data() + kComparisonSize, sizeof second);
    EXPECT_EQ(second.Delay, 55);
    EXPECT_EQ(second.Channel, kShowSwitch);
}

TEST_F(DisplayOptions, AChangedConditionListAsksForARefreshEvenWithoutClose)
{
    const std::vector<std::uint8_t> before = Image();
    TFormDisplaySettings form(&Document, nullptr, 1);
    COMPARISON added[kModeComparisons] = {Switch(10)};
    form.ConditionPanel->Box->LoadComparisons(added);
    form.reject();
    EXPECT_EQ(form.RefreshNeeded, 1);
    EXPECT_TRUE(Image() == before) << "closing stores nothing";
}

} // namespace

/*
 * Checks the pullup resistance dialog, first directly for its range and then through the seam that
 * other code calls to show it. The caller's value may change only when OK accepts the entry; a
 * refusal or Cancel leaves the starting value.
 */
#include "setup/pullup/pullup_resistance.h"

#include "calibration/editors/pullup_resistance_seam.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

const DisplayUnits& Ohms()
{
    // Static, so the returned reference stays valid for dialogs that outlive the call.
    static const DisplayUnits units(18, 0, 0, -1);
    return units;
}

TEST(PullupResistance, TheRangeEndsPassAndValuesOutsideAreRefused)
{
    // Both limits, 100 and 1000000, belong to the range. For 99 and x the value stays at the
    // initial 4700, whatever the box contains.
    const struct {
        const char* Text;
        bool Accepted;
        double Value;
    } cases[] = {{"100", true, 100}, {"1000000", true, 1000000}, {"99", false, 4700}, {"x", false, 4700}};
    for (const auto& c : cases) {
        TFormPullupResistance dialog(nullptr, 100, 4700, 1000000, Ohms());
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Enter Pullup Resistor"));
        EXPECT_EQ(dialog.LabelPullupUnits->text(), QString::fromStdString(Ohms().GetAbbreviation()));
        EXPECT_TRUE(dialog.EditPullup->text().startsWith(QStringLiteral("4700"))) << dialog.EditPullup->text().toStdString();
        dialog.EditPullup->setText(QString::fromLatin1(c.Text));
        kvrtest::ScriptedPrompts prompts;
        // An answer is scripted just for the refused entries, as an accepted one closes the dialog
        // without a prompt.
        if (!c.Accepted)
            prompts.Then(IDOK);
        dialog.ButtonOk->click();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.Accepted) << c.Text;
        EXPECT_DOUBLE_EQ(dialog.GetValue(), c.Value) << c.Text;
        if (!c.Accepted) {
            EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("pullup resistance"))) << c.Text;
            EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("Please enter a value between "))) << c.Text;
        }
        if (c.Value == 100) {
            dialog.resize(320, 110);
            EXPECT_TRUE(dialog.grab().save(kvrtest::ArtefactPath(QStringLiteral("pullup-resistance.png"))));
        }
    }
}

TEST(PullupResistance, CancelKeepsTheInitialValueThroughTheSeam)
{
    InstallPullupResistanceWindow();
    double value = 2200;
    {
        // The driver is filled before the window is shown, because the call below blocks until the
        // dialog closes.
        kvrtest::ModalDialogDriver driver;
        driver.Then([](QWidget& window) {
            auto& dialog = static_cast<TFormPullupResistance&>(window);
            dialog.EditPullup->setText(QStringLiteral("3300"));
            dialog.ButtonCancel->click();
        });
        EXPECT_FALSE(ShowPullupResistanceWindow(nullptr, 100, value, 1000000, Ohms()));
    }
    // The box held 3300 when Cancel was clicked, yet value is still 2200; the second pass accepts
    // the same text and gets 3300.
    EXPECT_EQ(value, 2200);
    {
        kvrtest::ModalDialogDriver driver;
        driver.Then([](QWidget& window) {
            auto& dialog = static_cast<TFormPullupResistance&>(window);
            dialog.EditPullup->setText(QStringLiteral("3300"));
            dialog.ButtonOk->click();
        });
        EXPECT_TRUE(ShowPullupResistanceWindow(nullptr, 100, value, 1000000, Ohms()));
    }
    EXPECT_EQ(value, 3300);
    // Clears the installed window so that it does not carry over into other tests in the same
    // process.
    SetPullupResistanceWindow({});
}

} // namespace

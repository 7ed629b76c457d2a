// The comparison editor as the user meets it: a click into the pre-filled
// value, the number typed, OK.
#include "setup/conditions/condition_detail.h"

#include "app/controls/field_click_selection.h"
#include "channels/dictionary/channel_list_filer.h"
#include "tests/channels/channel_test_support.h"
#include "tests/support/scripted_prompts.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr std::int16_t kBattery = 7012;

// Gives the editor one channel with two decimals and no document: the filer is passed to it
// directly. The defaults are declared before the filer that points to them, so they are destroyed
// after it.
class ComparisonTyping : public ::testing::Test {
protected:
    ComparisonTyping()
    {
        // As the program's application object does.
        InstallFieldClickSelection(*QCoreApplication::instance());
        CHANNEL_LIST_ENTRY battery = chantest::Entry(kBattery, "Battery Voltage");
        battery.DataType = 16;
        battery.Units = 1;
        // Values are stored as whole hundredths, so 12.5 is kept as 1250 and the empty value 0 is
        // shown as "0.00".
        battery.DecimalExponent = -2;
        m_defaults.GetChannelList()->AddChannel(battery);
        m_filer = std::make_unique<CChannelListFiler>(&m_defaults);
        m_filer->ResetToParent();
    }

    CChannelListFiler m_defaults {nullptr};
    std::unique_ptr<CChannelListFiler> m_filer;
};

TEST_F(ComparisonTyping, AValueTypedAfterAClickIsTheValueStored)
{
    for (const char* typed : {"100", "12.5"}) {
        COMPARISON target = NewComparison();
        target.Channel = kBattery;
        target.Operator = COMPARE_GREATER_EQUAL;
        TFormConditionDetail editor(nullptr, &target, false, m_filer.get());
        editor.show();
        QApplication::setActiveWindow(&editor);
        ASSERT_EQ(editor.EditValue->text(), QStringLiteral("0.00"));
        ASSERT_TRUE(editor.EditValue->isEnabled());
        QLineEdit& value = *editor.EditValue;
        // The click lands near the right edge of the field. The installed click selection must
        // select the old text; otherwise the typed digits would join the "0.00" already there.
        QTest::mouseClick(&value, Qt::LeftButton, {}, QPoint(value.width() - 4, value.height() / 2));
        QTest::keyClicks(&value, QString::fromLatin1(typed));
        // No answers are queued, as no message box is expected. The script records one if it
        // comes, and the check below reports it.
        kvrtest::ScriptedPrompts prompts;
        QTest::mouseClick(editor.ButtonOK, Qt::LeftButton);
        EXPECT_TRUE(prompts.Asked().empty()) << typed << ": a message box came";
        EXPECT_EQ(editor.result(), QDialog::Accepted) << typed;
        // Typed "100" must be stored as 10000 and "12.5" as 1250.
        EXPECT_EQ(target.Value, QString::fromLatin1(typed).toDouble() * 100) << typed;
    }
}

} // namespace

/*
 * Drives the pin settings window through its own controls and checks how a channel default travels
 * from the pin's raw integer to text and back. Each test sets the channel and raw value on the
 * shared pin before opening a window on it. New text goes in through the edit box and OK, and the
 * outcome is read from the dialog result, the pin and the recorded prompts. A refused entry must
 * leave the pin untouched.
 */
#include "connections/pin_settings.h"

#include "app/controls/std_controls.h"
#include "tests/connections/pin_fixture.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <memory>

namespace {

using conntest::PinFixture;

class PinSettingsTest : public ::testing::Test {
protected:
    PinSettingsTest()
    {
        CHANNEL_LIST_ENTRY tenths = conntest::TypedChannel(kTenths, dtTemperature, "Water Temp");
        // Raw values on this channel count tenths, so -1234 reads as -123.4 in the window.
        tenths.DecimalExponent = -1;
        Fixture.Document.GetChannelListFiler()->GetChannelList()->AddChannel(tenths);
    }

    std::unique_ptr<TFormKVRPinSettings> Open(IInputPin* pin)
    {
        auto form = std::make_unique<TFormKVRPinSettings>(nullptr, pin);
        form->show();
        return form;
    }
    // Types the text and presses OK; the window's result.
    int Confirm(TFormKVRPinSettings& form, const QString& text)
    {
        // A refused text leaves result() at Rejected, the value a new QDialog starts with, so pass
        // a freshly opened form.
        form.EditChanDefault->setText(text);
        form.ButtonOK->click();
        return form.result();
    }

    static constexpr std::int16_t kTenths = 120;
    // Must stay above Pin, whose initialiser calls into it; members are built in order of
    // declaration.
    PinFixture Fixture;
    IInputPin* Pin = Fixture.LoggerPin(0);
};

TEST_F(PinSettingsTest, ShowsTheDefaultInTheChannelsUnits)
{
    Pin->SetChannelId(kTenths);
    Pin->SetChannelDefault(-1234);
    auto form = Open(Pin);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Pin Settings"));
    EXPECT_EQ(form->GroupBoxPinSettings->title(), QStringLiteral("Water Temp"));
    EXPECT_EQ(form->EditChanDefault->text(), QStringLiteral("-123.4"));
    EXPECT_FALSE(form->LabelUnits->text().isEmpty());
    ASSERT_TRUE(form->grab().save(kvrtest::ArtefactPath("pin_settings.png")));
}

TEST_F(PinSettingsTest, ConfirmingWithoutAChangeKeepsTheRawValue)
{
    for (const std::int16_t channel : {kTenths, conntest::kUnitlessChannel}) {
        // Each value goes out as text and is parsed back, so a rounding slip would show: 7 appears
        // as 0.7 on the tenths channel and must return as exactly 7.
        for (const std::int16_t raw : {std::int16_t(-1234), std::int16_t(0), std::int16_t(7), std::int16_t(32767),
                                       std::int16_t(-32766)}) {
            Pin->SetChannelId(channel);
            Pin->SetChannelDefault(raw);
            auto form = Open(Pin);
            form->ButtonOK->click();
            EXPECT_EQ(form->result(), QDialog::Accepted);
            EXPECT_EQ(Pin->GetChannelDefault(), raw) << channel;
        }
    }
}

TEST_F(PinSettingsTest, TheRangeKeepsTheTwoLowestRawValuesOut)
{
    Pin->SetChannelId(conntest::kUnitlessChannel);
    struct Case {
        const char* Text;
        bool Accepted;
        std::int16_t Raw;
    };
    // The lowest accepted value is -32766, although int16 reaches -32768. Raw is what the pin must
    // hold afterwards; for the refused cases that is the 0 written just before the window opens.
    for (const Case& c : {Case {"-32767", false, 0}, Case {"-32768", false, 0}, Case {"-32766", true, -32766},
                          Case {"32767", true, 32767}}) {
        Pin->SetChannelDefault(0);
        auto form = Open(Pin);
        kvrtest::ScriptedPrompts prompts;
        if (!c.Accepted)
            prompts.Then(IDOK);
        EXPECT_EQ(Confirm(*form, QString::fromLatin1(c.Text)) == QDialog::Accepted, c.Accepted) << c.Text;
        EXPECT_EQ(Pin->GetChannelDefault(), c.Raw) << c.Text;
        if (!c.Accepted) {
            ASSERT_EQ(prompts.Asked().size(), 1u);
            EXPECT_EQ(prompts.Last().Text, QStringLiteral("'") + c.Text
                                              + "' is not a valid entry for Channel Default.\n"
                                                "Please enter a value between -32766 and 32767.");
            EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Pin Settings"));
            EXPECT_TRUE(form->isVisible());
        }
    }
}

TEST_F(PinSettingsTest, TextThatDoesNotParseIsRefusedAndFocused)
{
    Pin->SetChannelId(kTenths);
    Pin->SetChannelDefault(55);
    auto form = Open(Pin);
    // A widget has focus only while its window is active, so activation must finish before focus
    // can be tested.
    form->activateWindow();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return QApplication::activeWindow() == form.get(); }));
    // Moves focus off the edit box. click() does not move it, so finding it there later shows that
    // the refusal put it back.
    form->ButtonCancel->setFocus();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    EXPECT_NE(Confirm(*form, QStringLiteral("12x")), QDialog::Accepted);
    EXPECT_TRUE(prompts.Last().Text.startsWith(QStringLiteral("'12x' is not a valid entry for Channel Default.")));
    EXPECT_TRUE(form->EditChanDefault->hasFocus());
    EXPECT_EQ(Pin->GetChannelDefault(), 55);
    form->ButtonCancel->click();
    EXPECT_EQ(Pin->GetChannelDefault(), 55);
}

TEST_F(PinSettingsTest, AChannelMissingFromTheDictionaryIsUnitless)
{
    // With no dictionary entry there is no scaling: raw 17 shows as 17 without a unit, and it can
    // still be edited.
    Pin->SetChannelId(4321);
    Pin->SetChannelDefault(17);
    auto form = Open(Pin);
    EXPECT_EQ(form->GroupBoxPinSettings->title(), QStringLiteral("Channel Not Found"));
    EXPECT_EQ(form->EditChanDefault->text(), QStringLiteral("17"));
    EXPECT_EQ(form->LabelUnits->text(), QString());
    EXPECT_EQ(Confirm(*form, QStringLiteral("18")), QDialog::Accepted);
    EXPECT_EQ(Pin->GetChannelDefault(), 18);
}

} // namespace

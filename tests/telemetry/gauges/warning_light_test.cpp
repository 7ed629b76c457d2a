/*
 * Tests the status light, which lights when a channel value has one of the masked bits set, or
 * when it has none in active-low mode. The static bit rules and the text form of the mask are
 * checked with tables; SetValue is then checked for asking for a repaint only when the state
 * flips. The options dialog is driven through its edit boxes and OK button, with scripted answers
 * for its messages. The last tests read an older stored item and compare painted pixels.
 */
#include "telemetry/gauges/warning_light.h"

#include "app/controls/std_controls.h"
#include "telemetry/gauges/component_stream.h"
#include "telemetry/gauges/form_warning_light_options.h"
#include "telemetry/gauges/stream_properties.h"
#include "tests/support/scripted_prompts.h"
#include "tests/telemetry/gauges/gauge_test_support.h"

#include <sstream>

namespace {

using namespace gaugetest;

constexpr std::int16_t kPitLimiter = 12; // off/on

// Adds an off/on channel to the channel list before the test body runs, so that a dialog opened on
// that channel can find it and see its type.
class StatusLight : public GaugeTest {
protected:
    void SetUp() override
    {
        GaugeTest::SetUp();
        Filer.GetChannelList()->AddChannel(Channel(kPitLimiter, "Pit Limiter", 19, 0, 0));
    }
};

TEST_F(StatusLight, TheMaskedBitsLightIt)
{
    struct Case {
        std::uint16_t mask;
        std::int32_t value;
        bool active;
    };
    // One matching bit is enough: 2 lights mask 0x0003. 12 is binary 1100 and contains bit 2,
    // while 8 is 1000 and does not. Only the low 16 bits count, so 0x12345 is seen as 0x2345,
    // whose bit 15 is clear.
    const Case cases[] = {
        {0x0004, 4, true},       {0x0004, 5, true},      {0x0004, 12, true},   {0x0004, 0, false},
        {0x0004, 1, false},      {0x0004, 8, false},     {0x0003, 2, true},
        // Negative values of a 16-bit channel all have bit 15 set.
        {0x8000, -1, true},      {0x8000, -32768, true}, {0x8000, -100, true}, {0x8000, 32767, false},
        {0x8000, 0x12345, false}, {0x0000, -1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TWarningLight::LightIsActive(c.mask, c.value, false), c.active) << c.mask << " " << c.value;
        // Active low is the exact opposite in every row. With a mask of 0 that means the light is
        // on for any value.
        EXPECT_EQ(TWarningLight::LightIsActive(c.mask, c.value, true), !c.active) << c.mask << " " << c.value;
    }
}

TEST_F(StatusLight, OnlyAFlipOfTheStateAsksForARepaint)
{
    TWarningLight light(nullptr, nullptr);
    light.SetBitMask(0x0004);
    light.SetRefreshPendingFlag(false);
    // None of these values has bit 2 set, so the light stays off although the value changes each
    // time.
    for (std::int32_t value : {1, 8, 0, 3}) {
        light.SetValue(0, value, 0);
        EXPECT_FALSE(light.GetRefreshPendingFlag()) << value;
    }
    light.SetValue(0, 4, 0);
    EXPECT_TRUE(light.GetRefreshPendingFlag());
    light.SetRefreshPendingFlag(false);
    // 12 keeps bit 2 set, so the light stays on and no repaint is due, but the new value must
    // still be stored.
    light.SetValue(0, 12, 0);
    EXPECT_FALSE(light.GetRefreshPendingFlag());
    EXPECT_EQ(light.GetValue(), 12);
}

TEST_F(StatusLight, BitPositionsGiveOneBitOfSixteen)
{
    // The position wraps at 32 before the result is cut to 16 bits: 35 acts as 3 and gives 8,
    // while 16 to 31 shift the bit out of the mask and give 0.
    const std::pair<std::int32_t, std::uint16_t> cases[] = {{0, 1}, {3, 8}, {15, 0x8000}, {16, 0}, {31, 0}, {35, 8}};
    for (const auto& [position, mask] : cases)
        EXPECT_EQ(TWarningLight::BitPositionMask(position), mask) << position;
}

TEST_F(StatusLight, BitMaskEntries)
{
    struct Case {
        const char* entry;
        std::optional<std::uint16_t> mask;
    };
    // The entry is hexadecimal, with an optional 0x in either case and spaces allowed only around
    // it. The value must lie between 1 and FFFF, so 0 and 10000 are refused, and so is a prefix
    // without digits.
    const Case cases[] = {
        {"0001", 1}, {"ffff", 0xFFFF}, {" 1 ", 1}, {"0x10", 0x10}, {"0X1f", 0x1F},
        {"0", std::nullopt}, {"10000", std::nullopt}, {"12g", std::nullopt}, {"", std::nullopt},
        {"0x", std::nullopt}, {"-1", std::nullopt}, {"1 2", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseBitMask(c.entry), c.mask) << c.entry;
    EXPECT_EQ(BitMaskText(1), "0001");
    EXPECT_EQ(BitMaskText(0xabc), "0ABC");
}

TEST_F(StatusLight, TheDialogShowsGoodMasksInFourDigitsAndRefusesBadOnes)
{
    TWarningLight light(nullptr, nullptr);
    light.SetChannelId(kRpm);
    light.SetText("Shift");
    TFormWarningLightOptions dialog(&light, nullptr, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Status Light Options - Shift");
    // A new light has mask 1, shown as four digits.
    EXPECT_EQ(dialog.EditBitMask->text(), "0001");
    EXPECT_EQ(dialog.EditLabel->text(), "Shift");
    EXPECT_TRUE(dialog.BitMaskShown());
    dialog.show();
    struct Case {
        const char* entry;
        const char* shown; // none: refused
    };
    const Case cases[] = {{"0001", "0001"}, {"ffff", "FFFF"}, {" 1 ", "0001"}, {"0x10", "0010"},
                          {"0", nullptr},   {"10000", nullptr}, {"12g", nullptr}};
    for (const Case& c : cases) {
        // Each row gets a new light and dialog, so the mask of 1 found after a refusal is the
        // untouched starting value and not left over from an earlier row.
        TWarningLight target(nullptr, nullptr);
        target.SetChannelId(kRpm);
        TFormWarningLightOptions check(&target, nullptr, nullptr);
        check.show();
        check.EditBitMask->setText(QString::fromLatin1(c.entry));
        kvrtest::ScriptedPrompts prompts;
        // An answer is queued only where a message is expected. It has to be in place before the
        // click, because the message comes up inside it.
        if (c.shown == nullptr)
            prompts.Then(IDOK);
        check.ButtonOk->click();
        if (c.shown != nullptr) {
            EXPECT_TRUE(prompts.Asked().empty()) << c.entry;
            EXPECT_EQ(check.EditBitMask->text(), c.shown);
            EXPECT_EQ(check.result(), QDialog::Accepted) << c.entry;
            EXPECT_EQ(BitMaskText(target.GetBitMask()), c.shown);
        } else {
            EXPECT_EQ(prompts.Last().Text, QStringLiteral("'") + c.entry
                          + "' is not a valid entry for bit mask.\nPlease enter a bit mask between 0001 and FFFF");
            EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
            // A refused entry leaves the dialog unaccepted and the light unchanged.
            EXPECT_NE(check.result(), QDialog::Accepted) << c.entry;
            EXPECT_EQ(target.GetBitMask(), 1);
        }
    }
    Shoot(dialog, "status_light_options.png");
}

TEST_F(StatusLight, AnOffOnChannelHidesTheMaskAndTakesBitOne)
{
    TWarningLight light(nullptr, nullptr);
    light.SetChannelId(kPitLimiter);
    light.SetBitMask(0x0040);
    TFormWarningLightOptions dialog(&light, nullptr, nullptr);
    EXPECT_FALSE(dialog.BitMaskShown());
    EXPECT_TRUE(dialog.EditBitMask->isHidden());
    EXPECT_TRUE(dialog.LabelBitMask->isHidden());
    dialog.show();
    // The text is no valid mask, but the box is hidden, so OK must not read it. An off/on value
    // has only bit 0 to test, so 0x0040 is replaced by 1.
    dialog.EditBitMask->setText(QStringLiteral("zz"));
    dialog.ButtonOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(light.GetBitMask(), 1);
    EXPECT_EQ(light.GetText(), "");

    // Without a channel OK asks for one.
    TWarningLight none(nullptr, nullptr);
    TFormWarningLightOptions empty(&none, nullptr, nullptr);
    EXPECT_FALSE(empty.BitMaskShown());
    empty.show();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    empty.ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text, "You should select a channel to proceed.");
}

TEST_F(StatusLight, AnOlderItemsBitPositionBecomesTheMask)
{
    CComponentWriter writer;
    writer.WriteSignature();
    writer.WriteComponentHeader("TWarningLight", "");
    writer.WritePropertyName("BitPosition");
    writer.WriteInteger(3);
    writer.WritePropertyName("Text");
    writer.WriteString("Oil");
    // The first end closes the property list, the second the empty list of child components. The
    // reader expects both.
    writer.WriteEnd();
    writer.WriteEnd();
    TWarningLight light(nullptr, nullptr);
    std::istringstream in(writer.Bytes());
    CComponentReader reader(in);
    ReadComponent(reader, light, light.StreamClass());
    light.ReadTrailing(reader);
    // Position 3 becomes 1 << 3 = 8. The colours are not in the stream, so they keep the values of
    // a new light.
    EXPECT_EQ(light.GetBitMask(), 0x0008);
    EXPECT_EQ(light.GetText(), "Oil");
    EXPECT_EQ(light.GetActiveBackColor(), clRed);
    EXPECT_EQ(light.GetActiveTextColor(), clWhite);
}

TEST_F(StatusLight, LitItFillsWithTheAlarmColourElseWithItsOwn)
{
    QWidget window;
    window.resize(300, 100);
    window.show();
    auto* light = new TWarningLight(&window, nullptr);
    light->setGeometry(0, 0, 120, 30);
    light->SetColor(clSilver);
    light->SetChannelId(kRpm);
    light->SetText("Shift now");
    light->SetBitMask(0x0002);
    light->show();
    QImage image = Render(*light);
    // The pixel lies near the corner, away from the centred text, so it shows the fill alone.
    EXPECT_EQ(image.pixel(4, 4), ColorToQColor(clSilver).rgb());
    Shoot(*light, "status_light_off.png");
    light->SetValue(0, 2, 0);
    image = Render(*light);
    EXPECT_EQ(image.pixel(4, 4), ColorToQColor(clRed).rgb());
    // A second pixel near the opposite corner shows that the fill covers the whole light.
    EXPECT_EQ(image.pixel(115, 25), ColorToQColor(clRed).rgb());
    Shoot(*light, "status_light_on.png");
    // The value is still 2, so turning the rule round is enough to put the light out.
    light->SetActiveLow(true);
    image = Render(*light);
    EXPECT_EQ(image.pixel(4, 4), ColorToQColor(clSilver).rgb());
}

} // namespace

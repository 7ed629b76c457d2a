/*
 * Checks TNumericDisplay, the gauge that prints one channel value right-aligned with an optional
 * title on its left, together with its options dialog. Three fixtures build on GaugeTest: the
 * plain one reads state and layout without painting, the shown one renders the gauge and looks for
 * text by pixel colour, and the last reaches into the dialog. Dialogs and message boxes open from
 * inside the calls under test, so their scripted answers have to be queued before the call that
 * opens them. Setting a channel also fills in the title, so the tests that want another title, or
 * none, set the text after the channel.
 */
#include "telemetry/gauges/numeric_display.h"
#include "telemetry/gauges/form_numeric_display_options.h"

#include "app/channels/channel_select.h"
#include "app/channels/channel_select_dialog.h"
#include "app/controls/std_controls.h"
#include "foundation/canvas_helpers.h"
#include "platform/colour.h"
#include "telemetry/gauges/form_gauges.h"
#include "telemetry/gauges/gauge_kinds.h"
#include "telemetry/gauges/gauge_scroll_box.h"
#include "tests/support/scripted_prompts.h"
#include "tests/telemetry/gauges/gauge_test_support.h"

#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <cstdlib>
#include <memory>

namespace {

using namespace gaugetest;

class NumericDisplay : public GaugeTest {
protected:
    static QFontMetrics Metrics(const TNumericDisplay& gauge) { return QFontMetrics(gauge.font()); }
    // Computes the face from the gauge's own font and current rectangle, so a test can check texts
    // and boxes exactly without rendering. The gauge has to be resized before this call, since the
    // boxes follow rect().
    static TNumericDisplay::Face FaceOf(const TNumericDisplay& gauge)
    {
        const QFontMetrics metrics = Metrics(gauge);
        return gauge.LayOut(metrics, metrics.averageCharWidth(), gauge.rect());
    }
};

TEST_F(NumericDisplay, TheFactoryMakesItForTagFive)
{
    QWidget owner;
    std::unique_ptr<TTelemetryGauge> gauge = CreateGaugeByTag(kTagNumericDisplay, &owner, nullptr);
    ASSERT_NE(dynamic_cast<TNumericDisplay*>(gauge.get()), nullptr);
    EXPECT_EQ(gauge->Tag, kTagNumericDisplay);
    EXPECT_EQ(gauge->parentWidget(), &owner);
    EXPECT_EQ(gauge->minimumSize(), QSize(50, 30));
    // A tag that no gauge has gives null instead of a fallback gauge. The input gauge factory also
    // gives null for this tag, so the display can only come from the telemetry factory.
    EXPECT_EQ(CreateGaugeByTag(99, &owner, nullptr), nullptr);
    EXPECT_EQ(CreateInputGaugeByTag(kTagNumericDisplay, &owner, nullptr, nullptr), nullptr);
}

TEST_F(NumericDisplay, OnlyANewValueAsksForARepaint)
{
    TNumericDisplay gauge(nullptr, nullptr);
    // A fresh gauge already holds 0, so being given 0 changes nothing and asks for no repaint.
    gauge.SetValue(10, 0, 0);
    EXPECT_FALSE(gauge.GetRefreshPendingFlag());
    gauge.SetValue(20, 42, 7);
    EXPECT_TRUE(gauge.GetRefreshPendingFlag());
    EXPECT_EQ(gauge.GetValue(), 42);
    gauge.SetRefreshPendingFlag(false);
    // The value is 42 again and only the other two arguments differ, which must not count as a
    // change. The flag was cleared by hand just before, so it could only be set again by this
    // call.
    gauge.SetValue(30, 42, 8);
    EXPECT_FALSE(gauge.GetRefreshPendingFlag());
    // Incoming values are not an edit: Modified stays false, however many arrive.
    EXPECT_FALSE(gauge.Modified);
}

TEST_F(NumericDisplay, TheAbbreviationFollowsTheValueOnlyWithoutATitle)
{
    TNumericDisplay gauge(nullptr, nullptr);
    gauge.SetChannelId(kSpeed);
    EXPECT_EQ(gauge.GetText(), "Vehicle Speed (km/h)");
    gauge.SetValue(0, 123, 0);
    // The title already names the unit, so the value stands alone as 123. Once the title is gone,
    // the same value reads 123 km/h.
    EXPECT_EQ(gauge.ValueText(), "123");
    gauge.SetShowTitle(true);
    EXPECT_EQ(gauge.GetText(), "Vehicle Speed (km/h)");
    // Hiding the title empties the text itself. That is why showing it again further down finds an
    // empty string and not the old title.
    gauge.SetShowTitle(false);
    EXPECT_EQ(gauge.GetText(), "");
    EXPECT_FALSE(gauge.GetShowTitle());
    EXPECT_EQ(gauge.ValueText(), "123 km/h");
    gauge.SetShowTitle(true);
    EXPECT_EQ(gauge.GetText(), "");

    // A time shows as a clock, never with the abbreviation.
    gauge.SetChannelId(kLapTime);
    gauge.SetText("");
    // Lap time counts in hundredths of a second: 6543 is 65.43 seconds, which is 1 minute and 5.43
    // seconds, hence 01:05.43. The decimal format leaves the seconds whole and brings the unit
    // back.
    gauge.SetValue(0, 6543, 0);
    EXPECT_EQ(gauge.ValueText(), "01:05.43");
    gauge.SetTimeFormat(tf_DECIMAL);
    EXPECT_EQ(gauge.ValueText(), "65.43 s");
}

TEST_F(NumericDisplay, ALongTitleIsCutAndTheValueNeverIs)
{
    TNumericDisplay gauge(nullptr, nullptr);
    gauge.resize(120, 30);
    gauge.SetChannelId(kSpeed);
    gauge.SetText("A title far too long for the gauge");
    gauge.SetValue(0, 30000, 0);
    const TNumericDisplay::Face face = FaceOf(gauge);
    EXPECT_EQ(face.ValueText, "30000");
    // The 120 by 30 gauge loses 10 pixels at the left and right and 5 at the top and bottom, which
    // leaves 100 by 20 at (10, 5).
    EXPECT_EQ(face.ValueBox, QRect(10, 5, 100, 20));
    const QFontMetrics metrics = Metrics(gauge);
    // The title ends one average character width before the value starts. QRect::right() is one
    // less than left plus width, but it stands on both sides of the comparison, so the difference
    // cancels out.
    EXPECT_EQ(face.TitleBox.right(),
              face.ValueBox.right() - metrics.horizontalAdvance("30000") - metrics.averageCharWidth());
    // U+2026 is the single ellipsis character. The shortened title has to fit its box with the
    // ellipsis included.
    EXPECT_TRUE(face.TitleText.endsWith(QChar(0x2026)));
    EXPECT_LE(metrics.horizontalAdvance(face.TitleText), face.TitleBox.width());

    // Without a title there is no title box.
    gauge.SetText("");
    EXPECT_TRUE(FaceOf(gauge).TitleText.isEmpty());
}

// Columns of the image that hold the font colour, or a shade near it at the
// smoothed edges of a glyph, within the row band.
std::vector<int> InkColumns(const QImage& image, int top, int bottom, QColor ink)
{
    // Each of red, green and blue may be off by up to 95, which takes in smoothed glyph edges but
    // not a background that is far from the ink colour.
    auto near = [&](QColor c) {
        return std::abs(c.red() - ink.red()) < 96 && std::abs(c.green() - ink.green()) < 96
            && std::abs(c.blue() - ink.blue()) < 96;
    };
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = top; y < bottom; ++y) {
            if (near(image.pixelColor(x, y))) {
                columns.push_back(x);
                // One hit is enough for a column, so each column is listed once and in rising
                // order. Callers rely on this to read front() as the leftmost ink and back() as
                // the rightmost.
                break;
            }
        }
    }
    return columns;
}

// A shown numeric display of a channel, without a title, holding a value.
class ShownNumericDisplay : public NumericDisplay {
protected:
    void Show(int width, std::int16_t channel, std::int32_t value)
    {
        Window.resize(300, 100);
        Window.show();
        Gauge.setGeometry(0, 0, width, 30);
        Gauge.show();
        Gauge.SetChannelId(channel);
        // Has to follow SetChannelId, which fills the text with the channel's name; in the other
        // order the title would come back and its ink would spoil the column checks.
        Gauge.SetText("");
        Gauge.SetValue(0, value, 0);
    }

    // Declared before Gauge on purpose. Members are destroyed in reverse order, so the gauge goes
    // first and takes itself off its parent; the other way round, the window would delete a child
    // that was never allocated on its own.
    QWidget Window;
    TNumericDisplay Gauge{&Window, nullptr};
};

TEST_F(ShownNumericDisplay, TheValueIsDrawnRightAlignedInsideTheMargins)
{
    Show(200, kRpm, 8888);
    TNumericDisplay& gauge = Gauge;
    const QImage image = Render(gauge);
    // Rows 5 to 24 are the height of the value box in a gauge 30 pixels high.
    const std::vector<int> ink = InkColumns(image, 5, 25, gauge.FontColor());
    ASSERT_FALSE(ink.empty());
    // The right margin of a 200 pixel gauge starts at column 190, so the last ink has to lie in
    // 185 to 189. The few columns of play allow for the blank space beside the last digit.
    EXPECT_LT(ink.back(), 190);
    EXPECT_GE(ink.back(), 185);
    const int width = QFontMetrics(gauge.font()).horizontalAdvance("8888");
    // The text starts no further left than its own width from the margin, with one pixel to spare
    // for smoothing.
    EXPECT_GE(ink.front(), 190 - width - 1);

    // With a title the left of the face carries it from the margin on.
    gauge.SetText("RPM");
    const std::vector<int> titled = InkColumns(Render(gauge), 5, 25, gauge.FontColor());
    ASSERT_FALSE(titled.empty());
    EXPECT_GE(titled.front(), 10);
    EXPECT_LT(titled.front(), 20);
}

TEST_F(ShownNumericDisplay, AValueTheUnitsCannotShowPaintsHashes)
{
    // The raw value is only 47 below the largest 32-bit signed integer. The gauge answers with
    // four hashes instead of a wrong number.
    Show(120, kBrakeTemp, 2147483600);
    EXPECT_EQ(Gauge.ValueText(), "####");
    // The hashes stand right-aligned where the value goes.
    const std::vector<int> ink = InkColumns(Render(Gauge), 5, 25, Gauge.FontColor());
    ASSERT_FALSE(ink.empty());
    // With a width of 120 the margin starts at column 110, so the last hash ends in 105 to 109.
    EXPECT_GE(ink.back(), 105);
    EXPECT_LT(ink.back(), 110);
}

class NumericDisplayOptions : public NumericDisplay {
protected:
    static TFormNumericDisplayOptions& Options(QDialog& dialog)
    {
        // A cast to a reference throws std::bad_cast when another dialog has opened, so the test
        // fails there instead of working on the wrong type.
        return dynamic_cast<TFormNumericDisplayOptions&>(dialog);
    }
};

TEST_F(NumericDisplayOptions, TheDialogShowsTheGauge)
{
    TNumericDisplay gauge(nullptr, nullptr);
    gauge.SetChannelId(kLapTime);
    gauge.SetText("Lap");
    gauge.SetTimeFormat(tf_MMSS);
    TFormNumericDisplayOptions dialog(&gauge, nullptr, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Numeric Display Options - Lap Time (s)");
    EXPECT_EQ(dialog.EditChannel->text(), "Lap Time");
    EXPECT_EQ(dialog.EditLabel->text(), "Lap");
    EXPECT_EQ(dialog.ComboBoxTimeFormat->count(), NUM_TIME_FORMATS);
    // The entry is checked by the format stored as its data, so the test does not depend on the
    // order of the list.
    EXPECT_EQ(dialog.ComboBoxTimeFormat->currentData().toInt(), tf_MMSS);
    EXPECT_TRUE(dialog.ComboBoxTimeFormat->isEnabled());
    EXPECT_TRUE(dialog.CheckBoxDefaultFont->isChecked());
    EXPECT_FALSE(dialog.EditFontName->isEnabled());
    EXPECT_FALSE(dialog.ButtonSelectFont->isEnabled());
    // isVisibleTo tells whether the button would show along with the dialog. The dialog is not
    // shown yet, so isVisible would be false for any button.
    EXPECT_FALSE(dialog.ButtonHelp->isVisibleTo(&dialog));
    dialog.show();
    Shoot(dialog, "numeric_display_options.png");

    TNumericDisplay plain(nullptr, nullptr);
    TFormNumericDisplayOptions empty(&plain, nullptr, nullptr);
    EXPECT_EQ(empty.windowTitle(), "Numeric Display Options");
    EXPECT_EQ(empty.EditChannel->text(), "");
    // Without a channel there is no time to format, so the choice is disabled and stays at the
    // default.
    EXPECT_FALSE(empty.ComboBoxTimeFormat->isEnabled());
    EXPECT_EQ(empty.ComboBoxTimeFormat->currentData().toInt(), tf_DEFAULT);
}

TEST_F(NumericDisplayOptions, OkWithoutAChannelIsRefused)
{
    TNumericDisplay gauge(nullptr, nullptr);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    ScriptedDialogs dialogs;
    dialogs.Then([](QDialog& dialog) {
        // OK raises the message and leaves the dialog open and not accepted. The script then has
        // to cancel, as a user would, to end it.
        Options(dialog).ButtonOk->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        Options(dialog).ButtonCancel->click();
        return dialog.result();
    });
    EXPECT_FALSE(gauge.RunOptions());
    EXPECT_EQ(prompts.Last().Text, "You should select a channel to proceed.");
    EXPECT_EQ(prompts.Last().Caption, "Numeric Display Options");
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
    EXPECT_FALSE(gauge.Modified);
}

TEST_F(NumericDisplayOptions, AChosenChannelFillsTheLabelAndOkSetsTheGauge)
{
    TNumericDisplay gauge(nullptr, nullptr);
    QFont chosen(QStringLiteral("Courier"), 15);
    ScriptedDialogs dialogs;
    // The scripts are used in the order in which the dialogs open, and they nest: the first is
    // still running when its two button clicks open the channel picker and the font dialog, which
    // take the second and third.
    dialogs
        .Then([](QDialog& dialog) {
            auto& options = Options(dialog);
            options.ButtonSelectChannel->click();
            EXPECT_EQ(options.EditChannel->text(), "Vehicle Speed");
            EXPECT_EQ(options.EditLabel->text(), "Vehicle Speed (km/h)");
            EXPECT_FALSE(options.ComboBoxTimeFormat->isEnabled());
            // Typed after the channel was picked, because picking one fills the label.
            options.EditLabel->setText(QStringLiteral("Speed"));
            // The click clears the default font box, and only then can the font button be used.
            options.CheckBoxDefaultFont->click();
            EXPECT_TRUE(options.ButtonSelectFont->isEnabled());
            options.ButtonSelectFont->click();
            options.ButtonOk->click();
            return dialog.result();
        })
        .Then([](QDialog& dialog) {
            auto& picker = dynamic_cast<TFormChannelSelect&>(dialog);
            picker.ChannelSelect->SelectChannel(kSpeed, -1, false);
            picker.ButtonOk->click();
            return picker.result();
        })
        .Then([&](QDialog& dialog) {
            dynamic_cast<QFontDialog&>(dialog).setCurrentFont(chosen);
            return int(QDialog::Accepted);
        });
    EXPECT_TRUE(gauge.ShowOptions());
    EXPECT_EQ(gauge.GetChannelId(), kSpeed);
    EXPECT_EQ(gauge.GetText(), "Speed");
    EXPECT_FALSE(gauge.GetParentFont());
    // Courier need not be installed, and Qt may then put another family in its place. The expected
    // name therefore comes from a font dialog given the same font.
    EXPECT_EQ(gauge.font().family(), QFontDialog(chosen).selectedFont().family());
    EXPECT_TRUE(gauge.Modified);
}

TEST_F(NumericDisplayOptions, CancelChangesNothing)
{
    TNumericDisplay gauge(nullptr, nullptr);
    gauge.SetChannelId(kRpm);
    // Cleared after the setup, so that a true at the end could only come from the dialog.
    gauge.Modified = false;
    ScriptedDialogs dialogs;
    dialogs.Then([](QDialog& dialog) {
        auto& options = Options(dialog);
        // Changes three controls and then cancels. The gauge must keep the text that SetChannelId
        // gave it, as well as its time format and font setting.
        options.EditLabel->setText(QStringLiteral("Other"));
        options.ComboBoxTimeFormat->setCurrentIndex(3);
        options.CheckBoxDefaultFont->click();
        options.ButtonCancel->click();
        return dialog.result();
    });
    EXPECT_FALSE(gauge.ShowOptions());
    EXPECT_EQ(gauge.GetText(), "Engine Speed ");
    EXPECT_EQ(gauge.GetTimeFormat(), tf_DEFAULT);
    EXPECT_TRUE(gauge.GetParentFont());
    EXPECT_FALSE(gauge.Modified);
}

TEST_F(NumericDisplay, AWindowOfNumericDisplays)
{
    TFormGauges window(nullptr, nullptr, nullptr);
    // Stops the window's timer so that its ticks cannot touch the gauges while the picture is
    // prepared.
    window.Timer1->stop();
    window.resize(300, 200);
    window.show();
    QWidget* client = window.OutputScrollBox->Client();
    auto add = [&](std::int16_t channel, const std::string& title, std::int32_t value, QPoint at) {
        // The client widget is the parent and deletes the gauge, so the raw pointer is only
        // borrowed by the caller.
        auto* gauge = new TNumericDisplay(client, nullptr);
        gauge->setGeometry(QRect(at, QSize(120, 30)));
        gauge->SetChannelId(channel);
        gauge->SetText(title);
        gauge->SetValue(0, value, 0);
        gauge->show();
        return gauge;
    };
    add(kSpeed, "", 187, QPoint(10, 10));
    TNumericDisplay* titled = add(kRpm, "RPM", 8450, QPoint(140, 10));
    TNumericDisplay* greyed = add(kLapTime, "Lap", 9512, QPoint(10, 50));
    greyed->SetGreyedOut(true);
    add(kBrakeTemp, "", 2147483600, QPoint(140, 50));
    window.activateWindow();
    titled->setFocus();
    // Focus arrives through the event loop some time after the request, so the test waits up to
    // two seconds. The assertion ends the test before a picture without the focus is taken.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return titled->hasFocus(); }, std::chrono::milliseconds(2000)));
    Shoot(window, "gauges_numeric_displays.png");
}

} // namespace

/*
 * Checks TSteeringWheel, a gauge that draws a three-spoked wheel turned by its channel's value.
 * The static functions are tested first with plain numbers: CalculateLayout places the wheel, and
 * TurnedWheel rotates its outline by the value's share of the maximum. Rendered images then show
 * that painting uses both, and the last tests cover the options dialog. The current geometry is
 * read after a render, so that it belongs to the picture being examined.
 */
#include "telemetry/gauges/steering_wheel.h"

#include "app/controls/std_controls.h"
#include "telemetry/gauges/form_steering_wheel_options.h"
#include "tests/support/scripted_prompts.h"
#include "tests/telemetry/gauges/gauge_test_support.h"

#include <QApplication>

namespace {

using namespace gaugetest;

constexpr std::int16_t kSteering = 11; // degrees, no decimals

class SteeringWheel : public GaugeTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and the steering channel is then added to its channel
        // list.
        GaugeTest::SetUp();
        Filer.GetChannelList()->AddChannel(Channel(kSteering, "Steering Angle", 22, 0, 0));
    }
};

TEST_F(SteeringWheel, TheGraphAndTheRimFollowTheSizeAndTheCaptionLine)
{
    struct Case {
        int width, height;
        bool captionLine;
        QRect graph;
        int cx, cy, r1, r2, a;
    };
    // The fourth case worked through: the graph spans 10 to 271 by 24 to 190, so it is 261 by 166.
    // Half the smaller side is 83, which puts the centre at 24 + 83; less 10 that gives the
    // expected 73, and nine tenths of 73, cut to a whole number, gives 65.
    const Case cases[] = {
        // The smallest wheel without caption or value.
        {80, 80, false, QRect(10, 10, 60, 60), 40, 40, 20, 18, 1},
        // A caption line of 13 pixels: the graph starts 6 below it.
        {80, 80, true, Box(10, 5 + 13 + 6, 70, 70), 40, 24 + 23, 13, 11, 1},
        {280, 280, false, Box(10, 10, 270, 270), 140, 140, 120, 108, 10},
        {281, 200, true, Box(10, 24, 271, 190), 140, 24 + 83, 73, 65, 6},
    };
    for (const Case& c : cases) {
        const TSteeringWheel::Geometry g = TSteeringWheel::CalculateLayout(13, c.width, c.height, c.captionLine);
        EXPECT_EQ(g.Graph, c.graph) << c.width << "x" << c.height;
        EXPECT_EQ(g.CaptionBox, Box(5, 5, c.width - 5, 5 + 13));
        EXPECT_EQ(g.CentreX, c.cx);
        EXPECT_EQ(g.CentreY, c.cy);
        EXPECT_EQ(g.R1, c.r1);
        EXPECT_EQ(g.R2, c.r2);
        EXPECT_EQ(g.A, c.a);
    }
    const TSteeringWheel::Geometry g = TSteeringWheel::CalculateLayout(13, 80, 80, false);
    // The outline is relative to the centre, with y growing downwards. It starts with the two rim
    // points of the bottom spoke and runs through the right and left spokes, with a corner near
    // the centre between neighbours. There is no spoke at the top, which lets the image tests tell
    // which way the wheel is turned.
    EXPECT_EQ(g.Template, (std::vector<QPoint>{{-1, 18}, {1, 18}, {2, 2}, {18, 1}, {18, -1}, {2, -2}, {-2, -2},
                                              {-18, -1}, {-18, 1}, {-2, 2}}));
}

TEST_F(SteeringWheel, TheValueTurnsTheWheelUpToAQuarterEachWay)
{
    const TSteeringWheel::Geometry g = TSteeringWheel::CalculateLayout(13, 80, 80, false);
    struct Case {
        std::int32_t value;
        std::int16_t max;
        // The bottom spoke's two rim points.
        QPoint first, second;
    };
    // The centre is (40, 40). Upright, the template points (-1, 18) and (1, 18) land on (39, 58)
    // and (41, 58). A clockwise quarter turn maps (x, y) to (-y, x), so they become (-18, -1) and
    // (-18, 1), which is (22, 39) and (22, 41).
    const Case cases[] = {
        {0, 100, {39, 58}, {41, 58}},
        // A quarter clockwise: the bottom spoke points left.
        {100, 100, {22, 39}, {22, 41}},
        {-100, 100, {58, 41}, {58, 39}},
        // Beyond the end stops the wheel stays at them.
        {250, 100, {22, 39}, {22, 41}},
        {-32768, 100, {58, 41}, {58, 39}},
        // A negative maximum turns the other way.
        {100, -100, {58, 41}, {58, 39}},
        // A maximum of 0 (only from a layout) leaves the wheel upright.
        {100, 0, {39, 58}, {41, 58}},
        {-5, 0, {39, 58}, {41, 58}},
    };
    for (const Case& c : cases) {
        const std::vector<QPoint> turned = TSteeringWheel::TurnedWheel(g, c.value, c.max);
        ASSERT_EQ(turned.size(), 10u);
        EXPECT_EQ(turned[0], c.first) << c.value << " of " << c.max;
        EXPECT_EQ(turned[1], c.second) << c.value << " of " << c.max;
    }
    // Half of the maximum gives half of the quarter turn, so the angle grows in proportion to the
    // value.
    EXPECT_DOUBLE_EQ(TSteeringWheel::WheelAngle(50, 100), std::numbers::pi / 4);
}

TEST_F(SteeringWheel, AtTheMaximumTheBottomSpokeIsLeftOfTheCentre)
{
    QWidget window;
    window.resize(600, 300);
    window.show();
    auto* wheel = new TSteeringWheel(&window, nullptr);
    wheel->setGeometry(0, 0, 280, 280);
    wheel->SetChannelId(kSteering);
    wheel->show();
    const QRgb black = qRgb(0, 0, 0);
    // Reads the pixel halfway out from the centre in one of the four directions, where an upright
    // or quarter-turned wheel has either a spoke or a gap. It asks for the geometry at each call,
    // so the image has to be rendered first.
    auto at = [&](const QImage& image, int dx, int dy) {
        const TSteeringWheel::Geometry& g = wheel->CurrentGeometry();
        return image.pixel(g.CentreX + dx * g.R2 / 2, g.CentreY + dy * g.R2 / 2);
    };
    QImage image = Render(*wheel);
    EXPECT_EQ(at(image, -1, 0), black);
    EXPECT_EQ(at(image, 1, 0), black);
    EXPECT_EQ(at(image, 0, 1), black);
    // The gap of the upright wheel is at the top. In the checks below it moves to the right at the
    // maximum and to the left past the opposite end.
    EXPECT_NE(at(image, 0, -1), black);
    Shoot(*wheel, "steering_wheel_0.png");

    // 100 is the gauge's initial maximum, so this is the full clockwise quarter: the bottom spoke
    // points left and the left one points up.
    wheel->SetValue(0, 100, 0);
    EXPECT_TRUE(wheel->GetRefreshPendingFlag());
    image = Render(*wheel);
    EXPECT_EQ(at(image, -1, 0), black);
    EXPECT_NE(at(image, 1, 0), black);
    EXPECT_EQ(at(image, 0, -1), black);
    Shoot(*wheel, "steering_wheel_max.png");

    // Past the end stop the wheel is the end stop's, the text the real value.
    wheel->SetValue(0, -400, 0);
    image = Render(*wheel);
    EXPECT_NE(at(image, -1, 0), black);
    EXPECT_EQ(at(image, 1, 0), black);
    Shoot(*wheel, "steering_wheel_min.png");
}

TEST_F(SteeringWheel, AZeroMaximumPaintsUpright)
{
    TSteeringWheel wheel(nullptr, nullptr);
    wheel.resize(120, 120);
    wheel.SetChannelId(kSteering);
    wheel.SetMaxValue(0);
    wheel.SetValue(0, 77, 0);
    const QImage image = Render(wheel);
    const TSteeringWheel::Geometry& g = wheel.CurrentGeometry();
    // Any value over a maximum of 0 must give the same outline as value 0 over a normal maximum. A
    // plain division of 77 by 0 would have no usable angle.
    EXPECT_EQ(wheel.CurrentWheel(), TSteeringWheel::TurnedWheel(g, 0, 100));
    EXPECT_EQ(image.pixel(g.CentreX, g.CentreY + g.R2 / 2), qRgb(0, 0, 0));
}

TEST_F(SteeringWheel, OptionsGiveAWheelWithoutAChannelTheSteeringChannel)
{
    TSteeringWheel wheel(nullptr, nullptr);
    ScriptedDialogs dialogs;
    dialogs.Then([](QDialog& dialog) {
        EXPECT_NE(dynamic_cast<TFormSteeringWheelOptions*>(&dialog), nullptr);
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(wheel.ShowOptions());
    // The channel is filled in even though the dialog was cancelled, so the default does not
    // depend on the user's answer.
    EXPECT_EQ(wheel.GetChannelId(), TSteeringWheel::kDefaultSteeringChannel);
}

TEST_F(SteeringWheel, TheDialogRefusesAZeroMaximumAndSetsTheRest)
{
    TSteeringWheel wheel(nullptr, nullptr);
    wheel.SetChannelId(kThrottle);
    TFormSteeringWheelOptions dialog(&wheel, nullptr, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Steering Wheel Options - Throttle Position");
    // The gauge stores the maximum as a raw integer in the channel's scale. Throttle position has
    // one decimal, so 100 is shown as 10.0, and the -45.5 typed below is stored as -455.
    EXPECT_EQ(dialog.EditMaxValue->text(), "10.0");
    EXPECT_EQ(dialog.LabelMaxValueUnits->text(), "");
    EXPECT_TRUE(dialog.EditMaxValue->isEnabled());
    dialog.show();
    dialog.EditMaxValue->setText(QStringLiteral("0"));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    dialog.ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text, "The maximum value may not be zero.\nYou should enter a different maximum value.");
    EXPECT_EQ(prompts.Last().Caption, dialog.windowTitle());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The refused OK must not have written anything: the old maximum is still there and the dialog
    // stays open for a second try.
    EXPECT_EQ(wheel.GetMaxValue(), 100);

    // Only zero is refused. A negative maximum is valid and makes the wheel turn the other way.
    dialog.EditMaxValue->setText(QStringLiteral("-45.5"));
    dialog.PanelWheelColor->SetColour(clNavy);
    dialog.CheckBoxShowCurrentValue->setChecked(false);
    dialog.EditLabel->setText(QStringLiteral("Wheel"));
    dialog.ButtonOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(wheel.GetMaxValue(), -455);
    EXPECT_EQ(wheel.GetWheelColor(), clNavy);
    EXPECT_FALSE(wheel.GetShowCurrentValue());
    EXPECT_EQ(wheel.GetCaption(), "Wheel");
    Shoot(dialog, "steering_wheel_options.png");
}

TEST_F(SteeringWheel, TheDialogNeedsAListedChannel)
{
    TSteeringWheel wheel(nullptr, nullptr);
    wheel.SetChannelId(kUnlisted);
    TFormSteeringWheelOptions dialog(&wheel, nullptr, nullptr);
    // With a channel that is not in the list there is no scale to show the maximum in, so the
    // field is empty and disabled.
    EXPECT_FALSE(dialog.EditMaxValue->isEnabled());
    EXPECT_EQ(dialog.EditMaxValue->text(), "");
    dialog.show();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    dialog.ButtonOk->click();
    // The message is about the channel and not about the maximum, although that field is empty as
    // well: the missing channel is what gets reported.
    EXPECT_EQ(prompts.Last().Text, "You should select a channel to proceed.");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

} // namespace

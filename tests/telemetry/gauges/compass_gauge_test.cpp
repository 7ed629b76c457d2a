/*
 * Checks a compass gauge from layout to pixels: where ticks and names go, how a raw channel value
 * becomes a heading and an angle, and where the painted needle points. The layout tests set
 * options on the fixture's gauge and compute a geometry without painting. The last test puts its
 * own gauge in a window, renders it and probes the image at points taken from the gauge's current
 * geometry.
 */
#include "telemetry/gauges/compass_gauge.h"

#include "telemetry/gauges/form_compass_options.h"
#include "tests/telemetry/gauges/gauge_test_support.h"

#include <cmath>
#include <map>
#include <numbers>

namespace {

using namespace gaugetest;

constexpr double kDegree = std::numbers::pi / 180.0;

int Length(const LineSegment& line)
{
    // Slanted ticks rarely have a whole length, hence the rounding: 4 across and 4 down measures
    // 5.66 and counts as 6.
    return static_cast<int>(std::lround(std::hypot(line.X2 - line.X1, line.Y2 - line.Y1)));
}

class Compass : public GaugeTest {
protected:
    // Returns a snapshot of the present settings, so it has to be called again after an option
    // changes.
    TCompass::Geometry Layout(int size = 280) const { return Gauge.CalculateLayout(PlainMeasure(), size, size); }

    TCompass Gauge{nullptr, nullptr};
};

TEST_F(Compass, EightTicksAndFourNamesToBeginWith)
{
    const TCompass::Geometry g = Layout();
    ASSERT_EQ(g.Ticks.size(), 8u);
    std::vector<int> lengths;
    for (const LineSegment& tick : g.Ticks)
        lengths.push_back(Length(tick));
    EXPECT_EQ(lengths, (std::vector<int>{9, 6, 9, 6, 9, 6, 9, 6}));
    std::vector<std::string> names;
    for (const PlacedText& name : g.Names)
        names.push_back(name.Text);
    EXPECT_EQ(names, (std::vector<std::string>{"N", "E", "S", "W"}));
    // North straight up from the rose, its name centred above it.
    EXPECT_EQ(g.Ticks[0], (LineSegment{g.CentreX, g.CentreY - g.Radius, g.CentreX, g.CentreY - g.Radius - 9}));
    EXPECT_EQ(g.Names[0], (PlacedText{"N", g.CentreX - 3, g.CentreY - (g.Radius + 20) - 6}));
}

TEST_F(Compass, SixteenthsHaveThreeTickLengths)
{
    Gauge.SetPointOptions(TCompass::CM_16THS);
    Gauge.SetLabelOptions(TCompass::CL_16THS);
    const TCompass::Geometry g = Layout();
    ASSERT_EQ(g.Ticks.size(), 16u);
    std::map<int, int> lengths;
    for (const LineSegment& tick : g.Ticks)
        ++lengths[Length(tick)];
    // Counts by length: 8 + 4 + 4 = 16 ticks, the shortest on the points that lie between the
    // eight main ones.
    EXPECT_EQ(lengths, (std::map<int, int>{{3, 8}, {6, 4}, {9, 4}}));
    ASSERT_EQ(g.Names.size(), 16u);
    EXPECT_EQ(g.Names[1].Text, "NNE");
    EXPECT_EQ(g.Names[15].Text, "NNW");
    Gauge.SetPointOptions(TCompass::CM_NO_POINTS);
    Gauge.SetLabelOptions(TCompass::CL_NO_LABELS);
    EXPECT_TRUE(Layout().Ticks.empty());
    EXPECT_TRUE(Layout().Names.empty());
}

TEST_F(Compass, TheHeadingFollowsTheChannelsExponent)
{
    Gauge.SetChannelId(kHeading);
    struct Case {
        std::int32_t raw;
        double degrees;
    };
    // The raw value counts tenths of a degree, so 2255 is 225.5. Results are clamped to 0..360 and
    // not wrapped: 3700 gives 360 rather than 10, and -50 gives 0.
    const Case cases[] = {{900, 90}, {-50, 0}, {3700, 360}, {1800, 180}, {2255, 225.5}};
    for (const Case& c : cases) {
        Gauge.SetValue(0, c.raw, 0);
        EXPECT_DOUBLE_EQ(Gauge.HeadingDegrees(), c.degrees) << c.raw;
    }
    Gauge.SetValue(0, 900, 0);
    // The angle is in radians with east at zero and north at a quarter turn, so heading 90 gives 0
    // and the clamped -50 gives pi/2.
    EXPECT_NEAR(Gauge.HeadingAngle(), 0.0, 1e-12);
    Gauge.SetValue(0, -50, 0);
    EXPECT_NEAR(Gauge.HeadingAngle(), 90 * kDegree, 1e-12);
    // A channel not in the list: the raw value is the heading.
    Gauge.SetChannelId(kUnlisted);
    Gauge.SetValue(0, 45, 0);
    EXPECT_DOUBLE_EQ(Gauge.HeadingDegrees(), 45);
    EXPECT_EQ(Gauge.GetCaption(), "Channel 1234 not found");
    Gauge.SetChannelId(kHeading);
    EXPECT_EQ(Gauge.GetCaption(), "Heading");
}

TEST_F(Compass, TheFaceStartsBelowTheCaptionLineWhenItHasSomething)
{
    EXPECT_EQ(Layout().Face.top(), 5 + 13 + 6);
    // The current value alone keeps the caption line occupied; with it off and no caption, the
    // face moves up from 24 to 10.
    Gauge.SetShowCurrentValue(false);
    EXPECT_EQ(Layout().Face.top(), 10);
    Gauge.SetCaption("Heading");
    EXPECT_EQ(Layout().Face.top(), 5 + 13 + 6);
    EXPECT_EQ(Layout().Radius, std::min(Layout().Face.width(), Layout().Face.height()) / 2 - 35);
}

TEST_F(Compass, OptionsGiveACompassWithoutAChannelTheHeadingChannel)
{
    ScriptedDialogs dialogs;
    dialogs.Then([](QDialog& dialog) {
        EXPECT_NE(dynamic_cast<TFormCompassOptions*>(&dialog), nullptr);
        // Cancelling makes ShowOptions return false, yet the default heading channel stays
        // assigned.
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(Gauge.ShowOptions());
    EXPECT_EQ(Gauge.GetChannelId(), TCompass::kDefaultHeadingChannel);
}

TEST_F(Compass, TheNeedlePointsEastForNinety)
{
    QWidget window;
    window.resize(280, 280);
    window.show();
    auto* compass = new TCompass(&window, nullptr);
    compass->setGeometry(0, 0, 280, 280);
    compass->SetChannelId(kHeading);
    compass->SetPointOptions(TCompass::CM_16THS);
    compass->SetLabelOptions(TCompass::CL_16THS);
    compass->SetValue(0, 900, 0);
    // The window was shown before this child existed, and Qt leaves such late children hidden
    // until they are shown themselves.
    compass->show();
    const QImage image = Render(*compass);
    const TCompass::Geometry& g = compass->CurrentGeometry();
    const QRgb needle = ColorToQColor(clRed).rgb();
    EXPECT_EQ(image.pixel(g.CentreX + g.Radius / 2, g.CentreY), needle);
    EXPECT_EQ(image.pixel(g.CentreX + g.Radius - 10, g.CentreY), needle);
    // North and west must be free of needle colour, which rules out a needle that is turned or
    // mirrored.
    EXPECT_NE(image.pixel(g.CentreX, g.CentreY - g.Radius / 2), needle);
    EXPECT_NE(image.pixel(g.CentreX - g.Radius / 2, g.CentreY), needle);
    Shoot(*compass, "compass_16ths.png");
}

} // namespace

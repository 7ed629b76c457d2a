#include "telemetry/gauges/dial_gauge.h"

#include "tests/telemetry/gauges/gauge_test_support.h"

#include <QApplication>

#include <cmath>
#include <numbers>

namespace {

using namespace gaugetest;

constexpr double kDegree = std::numbers::pi / 180.0;

QRgb Rgb(TColor colour)
{
    return ColorToQColor(colour).rgb();
}

class DialGauge : public GaugeTest {
protected:
    // A 280 by 280 dial without caption: face (10, 10) to (270, 270), centre
    // (140, 140), label radius 110.
    void SetUp() override
    {
        GaugeTest::SetUp();
        Dial.SetChannelId(kRpm);
        Dial.SetCaption("");
    }
    TDialGauge1::Geometry Layout(int size = 280) const { return Dial.CalculateLayout(PlainMeasure(), size, size); }
    // The dial as painted, on a window of its own.
    QImage Painted(int size = 280)
    {
        Dial.setParent(&Window);
        Dial.setGeometry(0, 0, size, size);
        Window.resize(size, size);
        Window.show();
        Dial.show();
        return Render(Dial);
    }
    QPoint At(double degrees, double radius) const
    {
        const TDialGauge1::Geometry& g = Dial.CurrentGeometry();
        return TDialGauge1::PointAt(g.CentreX, g.CentreY, radius, degrees * kDegree);
    }

    QWidget Window;
    TDialGauge2 Dial{nullptr, nullptr};
};

TEST_F(DialGauge, TheScaleRunsFromTwoTwentyFiveToMinusFortyFive)
{
    const TDialGauge1::Geometry g = Layout();
    EXPECT_EQ(g.Face, Box(10, 10, 270, 270));
    EXPECT_EQ(g.CentreX, 140);
    EXPECT_EQ(g.CentreY, 140);
    EXPECT_EQ(g.Radius, 110);
    ASSERT_TRUE(g.HasScale);
    const std::pair<std::int16_t, double> majors[] = {{0, 225}, {250, 157.5}, {500, 90}, {750, 22.5}, {1000, -45}};
    ASSERT_EQ(g.Labels.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(g.Labels[i].Text, std::to_string(majors[i].first));
        EXPECT_NEAR(Dial.AngleOf(majors[i].first), majors[i].second * kDegree, 1e-12);
    }
    // Five major ticks with four minor ones between neighbours.
    EXPECT_EQ(g.Ticks.size(), 5u + 4 * 4);
    // At 90 degrees: the tick from radius 115 to 125 straight up, the label
    // centred 10 below the label circle (half its width inside it).
    // Each major tick, then the minor ones back to the previous major.
    EXPECT_EQ(g.Ticks[1 + 5], (LineSegment{140, 25, 140, 15}));
    EXPECT_EQ(g.Labels[2], (PlacedText{"500", 130, 30}));
    // The value stands below the centre, one pixel left of it.
    EXPECT_EQ(g.ValueText, QPoint(139, 270 - 13 - 5));
    // The middle minor tick of an odd count is the short one with the needle.
    Dial.SetMinorTicks(3);
    const TDialGauge1::Geometry odd = Layout();
    const LineSegment& middle = odd.Ticks[3];
    const LineSegment& other = odd.Ticks[2];
    EXPECT_LT(std::hypot(middle.X2 - middle.X1, middle.Y2 - middle.Y1),
              std::hypot(other.X2 - other.X1, other.Y2 - other.Y1));
}

TEST_F(DialGauge, AShortRangeHasOneMajorTickPerStep)
{
    Dial.SetMaxValue(3);
    Dial.SetMajorTicks(11);
    Dial.SetMinorTicks(9);
    const TDialGauge1::Geometry g = Layout();
    ASSERT_EQ(g.Labels.size(), 4u);
    EXPECT_EQ(g.Ticks.size(), 4u);
    EXPECT_EQ(g.Labels[3].Text, "3");
}

TEST_F(DialGauge, TheNeedleOvershootsByFiveDegreesAndTheBandStopsAtTheEnd)
{
    EXPECT_NEAR(Dial.AngleOf(30000), -50 * kDegree, 1e-12);
    EXPECT_NEAR(Dial.AngleOf(-30000), 230 * kDegree, 1e-12);

    Dial.SetIndicatorStyle(TDialGauge1::IS_BARFIXEDCOLOR);
    Dial.SetLineColor(clBlue);
    Dial.SetValue(0, 30000, 0);
    const QImage image = Painted();
    // Band radii 113 to 124 in the bar styles (label radius 98).
    EXPECT_EQ(Dial.CurrentGeometry().Radius, 98);
    const QPoint inBand = At(-40, 118);
    const QPoint past = At(-48, 118);
    EXPECT_EQ(image.pixel(inBand), Rgb(clBlue));
    EXPECT_NE(image.pixel(past), Rgb(clBlue));
    Shoot(Dial, "dial_gauge_bar.png");
}

TEST_F(DialGauge, TheBandTakesThePassedMarkersColourOnlyWhenItChanges)
{
    Dial.SetIndicatorStyle(TDialGauge1::IS_BAR);
    Dial.SetMarkerShown(0, true);
    Dial.SetMarkerPoint(0, 500);
    Dial.SetMarkerColor(0, clGreen);
    Dial.SetValue(0, 500, 0);
    EXPECT_EQ(Dial.BandColour(), clRed);
    Dial.SetValue(0, 501, 0);
    EXPECT_EQ(Dial.BandColour(), clGreen);
    Dial.SetIndicatorStyle(TDialGauge1::IS_BARFIXEDCOLOR);
    EXPECT_EQ(Dial.BandColour(), clRed);
}

TEST_F(DialGauge, PieZonesStartAtTheMarkers)
{
    Dial.SetMarkerStyle(TDialGauge2::MARKER_PIE);
    Dial.SetDialColor(clSilver);
    std::array<TDialGauge2::Zone, 3> zones = Dial.CalculateZones(Layout());
    EXPECT_FALSE(zones[0].Shown);
    EXPECT_FALSE(zones[1].Shown);
    ASSERT_TRUE(zones[2].Shown);
    EXPECT_EQ(zones[2].Colour, clSilver);
    EXPECT_EQ(zones[2].Square, Box(15, 15, 265, 265));
    EXPECT_EQ(zones[2].Start, TDialGauge1::PointAt(140, 140, 125, 225 * kDegree));
    EXPECT_EQ(zones[2].End, TDialGauge1::PointAt(140, 140, 125, -45 * kDegree));

    Dial.SetMarkerShown(0, true);
    Dial.SetMarkerPoint(0, 500);
    Dial.SetMarkerColor(0, clGreen);
    zones = Dial.CalculateZones(Layout());
    ASSERT_TRUE(zones[0].Shown);
    EXPECT_EQ(zones[0].Colour, clGreen);
    EXPECT_EQ(zones[0].Start, TDialGauge1::PointAt(140, 140, 125, 90 * kDegree));
    EXPECT_EQ(zones[2].End, zones[0].Start);

    // Painted: the lower half in the dial colour, the upper in the marker's.
    const QImage image = Painted();
    EXPECT_EQ(image.pixel(At(180, 60)), Rgb(clSilver));
    EXPECT_EQ(image.pixel(At(20, 60)), Rgb(clGreen));
    Shoot(Dial, "dial_gauge_pie_markers.png");

    // Two markers at one point give no marker zone.
    Dial.SetMarkerShown(1, true);
    Dial.SetMarkerPoint(1, 500);
    zones = Dial.CalculateZones(Layout());
    EXPECT_FALSE(zones[0].Shown);
    EXPECT_FALSE(zones[1].Shown);
    EXPECT_EQ(zones[2].End, TDialGauge1::PointAt(140, 140, 125, -45 * kDegree));
}

TEST_F(DialGauge, ALineMarkerBelowABandValueIsAGapInTheBand)
{
    Dial.SetIndicatorStyle(TDialGauge1::IS_BARFIXEDCOLOR);
    Dial.SetLineColor(clBlue);
    Dial.SetMarkerShown(0, true);
    Dial.SetMarkerPoint(0, 250);
    Dial.SetMarkerShown(1, true);
    Dial.SetMarkerPoint(1, 900);
    Dial.SetValue(0, 800, 0);
    const QImage image = Painted();
    const LineSegment& below = Dial.CurrentGeometry().MarkerLines[0];
    const LineSegment& above = Dial.CurrentGeometry().MarkerLines[1];
    EXPECT_EQ(image.pixel(below.X1, below.Y1), Rgb(clWhite));
    EXPECT_EQ(image.pixel(above.X1, above.Y1), Rgb(clRed));
}

TEST_F(DialGauge, TheNeedleIsItsColourToItsTip)
{
    Dial.SetLineColor(clGreen);
    Dial.SetValue(0, 500, 0);
    const QImage image = Painted();
    EXPECT_EQ(image.pixel(140, 45), Rgb(clGreen));
    EXPECT_EQ(image.pixel(140, 60), Rgb(clGreen));
    EXPECT_NE(image.pixel(150, 45), Rgb(clGreen));
    Shoot(Dial, "dial_gauge_needle.png");
}

TEST_F(DialGauge, TheValueCarriesItsUnitOnlyWithoutACaption)
{
    Dial.SetChannelId(kSpeed);
    Dial.SetValue(0, 123, 0);
    EXPECT_EQ(Dial.ValueText(), "123");
    Dial.SetCaption("");
    EXPECT_EQ(Dial.ValueText(), "123 km/h");
}

TEST_F(DialGauge, LayoutsTheDialogNeverMakesPaintWithoutAScale)
{
    struct Case {
        std::int16_t min;
        std::int16_t max;
        std::int32_t majors;
    };
    const Case cases[] = {{0, 0, 5}, {100, 0, 5}, {0, 1000, 1}, {0, 1000, 0}, {0, 1000, -3}};
    for (const Case& c : cases) {
        Dial.SetMinValue(c.min);
        Dial.SetMaxValue(c.max);
        Dial.SetMajorTicks(c.majors);
        Dial.SetMarkerStyle(TDialGauge2::MARKER_PIE);
        Dial.SetValue(0, 77, 0);
        const TDialGauge1::Geometry g = Layout();
        EXPECT_FALSE(g.HasScale) << c.min << " " << c.max << " " << c.majors;
        EXPECT_TRUE(g.Ticks.empty());
        EXPECT_FALSE(Dial.CalculateZones(g)[2].Shown);
        for (const auto style : {TDialGauge1::IS_POINTER, TDialGauge1::IS_BAR}) {
            Dial.SetIndicatorStyle(style);
            const QImage image = Painted();
            // The face is drawn, the needle is not.
            EXPECT_EQ(image.pixel(140, 60), Rgb(clWhite));
        }
    }
}

TEST_F(DialGauge, HugeTickCountsFromALayoutStayDrawable)
{
    Dial.SetMajorTicks(2000000000);
    Dial.SetMinorTicks(2000000000);
    const TDialGauge1::Geometry g = Layout();
    ASSERT_TRUE(g.HasScale);
    EXPECT_EQ(g.Ticks.size(), 100u + 99 * 100);
    // Numbers that would be drawn over one another are left out, but for the ends.
    EXPECT_LE(g.Labels.size(), 100u);
    ASSERT_GE(g.Labels.size(), 2u);
    EXPECT_EQ(g.Labels.front().Text, "0");
    EXPECT_EQ(g.Labels.back().Text, "1000");
    // A short range keeps one major tick per raw step.
    Dial.SetMaxValue(40);
    const TDialGauge1::Geometry shortRange = Layout();
    EXPECT_EQ(shortRange.Ticks.size(), 41u + 40 * 100);
    EXPECT_LE(shortRange.Labels.size(), 41u);
    ASSERT_GE(shortRange.Labels.size(), 2u);
    EXPECT_EQ(shortRange.Labels.back().Text, "40");
}

TEST_F(DialGauge, TheFirstVersionUpgradesWithItsSettings)
{
    TDialGauge1 old(nullptr, nullptr);
    old.SetChannelId(kRpm);
    old.setGeometry(30, 40, 200, 200);
    old.SetMaxValue(8000);
    old.SetMinorTicks(0);
    old.SetIndicatorStyle(TDialGauge1::IS_BAR);
    old.SetMarkerShown(1, true);
    old.SetMarkerPoint(1, 7000);
    old.SetMarkerColor(1, clPurple);
    TDialGauge2 newer(nullptr, nullptr);
    newer.SetMarkerStyle(TDialGauge2::MARKER_PIE);
    newer.AssignGauge(&old);
    EXPECT_EQ(newer.geometry(), QRect(30, 40, 200, 200));
    EXPECT_EQ(newer.GetMaxValue(), 8000);
    EXPECT_EQ(newer.GetMinorTicks(), 0);
    EXPECT_EQ(newer.GetIndicatorStyle(), TDialGauge1::IS_BAR);
    EXPECT_TRUE(newer.GetMarkerShown(1));
    EXPECT_EQ(newer.GetMarkerColor(1), clPurple);
    EXPECT_EQ(newer.GetMarkerStyle(), TDialGauge2::MARKER_LINE);
    EXPECT_EQ(newer.GetDialColor(), clWhite);
}

} // namespace

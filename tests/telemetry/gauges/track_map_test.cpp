/*
 * Checks the track map gauge at three depths: the pure geometry functions that turn a map into
 * pixel points, the gauge that paints those points, and the layouts that store its settings. The
 * geometry tests build maps in memory, while the gauge tests write a map file to a temporary
 * folder and load it into the current map that the gauges share. Data then runs from the loaded
 * map through the first paint, which builds the geometry, to SetValue, which places the dots on
 * it. Tests that look at positions or geometry therefore load, add a gauge and paint before they
 * go on. The current map and the reference lap are held outside the window, so the fixture clears
 * both after each test.
 */
#include "telemetry/gauges/track_map.h"

#include "setup/reflap/reference_lap_filer.h"
#include "telemetry/gauges/form_gauges.h"
#include "telemetry/gauges/gauge_kinds.h"
#include "telemetry/gauges/gauge_scroll_box.h"
#include "telemetry/gauges/reference_lap_holder.h"
#include "telemetry/gauges/track_map_file.h"
#include "telemetry/gauges/track_map_geometry.h"
#include "tests/setup/reference_lap_samples.h"
#include "tests/support/scripted_prompts.h"
#include "tests/telemetry/gauges/gauge_test_support.h"
#include "tests/telemetry/gauges/track_map_samples.h"

#include <QTimer>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

using namespace gaugetest;
using trackmaptest::Mp1;
using trackmaptest::SquareTrack;

// Writes a number into the raw header bytes in the machine's own byte order. The offsets used here
// (18, 50 and 58) are not multiples of four, so the bytes are copied with memcpy instead of being
// written through an int32 pointer.
void SetHeaderInt32(TrackMapFiler& map, int offset, std::int32_t value)
{
    std::memcpy(map.Header.data() + offset, &value, 4);
}

// A map in memory: segment lengths, section ends (large units) and end points.
TrackMapFiler MapOf(std::vector<std::int32_t> lengths, std::vector<std::int32_t> ends,
                    std::vector<std::int32_t> endPoints)
{
    TrackMapFiler map;
    map.Loaded = true;
    // The segment count goes into the header and the size is also needed for the headings, so both
    // lines must run before lengths is moved from.
    SetHeaderInt32(map, 18, static_cast<std::int32_t>(lengths.size()));
    // There is one heading more than there are segments, all 0, which sends every segment to the
    // right unless a test sets another angle.
    map.Headings.assign(lengths.size() + 1, 0.0f);
    map.Lengths = std::move(lengths);
    map.SectionCount = static_cast<int>(ends.size());
    map.SectionDistances = ends;
    // The section tables are padded with zeros to 100 entries. Only SectionCount tells how many
    // are real, so a walk that ignored it would run into section ends of 0.
    map.SectionDistances.resize(100, 0);
    map.SectionEndPoints = endPoints;
    map.SectionEndPoints.resize(100, 0);
    map.SectionNames.assign(ends.size(), "S");
    return map;
}

TEST(TrackMapGeometry, TheOutlineFillsTheBoxInItsTighterDirection)
{
    TrackMapFiler map = MapOf({100000}, {}, {});
    SetHeaderInt32(map, 50, 100000); // MaxX
    SetHeaderInt32(map, 58, 50000);  // MaxY
    // The width decides here: 100,000 units over 200 pixels gives a scale of 500 units to the
    // pixel. The height then takes 50,000 / 500 = 100 pixels, and half of the 100 left over is
    // added to the top margin, which puts the line at y = 70. The single segment is 100,000 / 500
    // = 200 pixels long and runs from x = 20 to 220.
    TrackMapGeometry geometry;
    // 240 pixels less two margins of 20 leave a box of 200.
    ASSERT_TRUE(BuildTrackMapGeometry(map, QRect(0, 0, 240, 240), geometry));
    EXPECT_EQ(geometry.Scale, 500);
    EXPECT_EQ(geometry.OffsetX, 20);
    EXPECT_EQ(geometry.OffsetY, 20 + 50);
    ASSERT_EQ(geometry.Points.size(), 2u);
    EXPECT_EQ(geometry.Points[0], QPoint(20, 70));
    EXPECT_EQ(geometry.Points[1], QPoint(220, 70));

    // Equal scales take the second branch: centred across.
    SetHeaderInt32(map, 50, 479);
    // The margins are now 24 and 12, leaving a box of 240 by 120. Whole-number division makes both
    // 479 / 240 and 239 / 120 equal to 1, though each is nearly 2. The outline is thus wider than
    // the box, and centring it gives a negative shift: 24 - 119 = -95.
    SetHeaderInt32(map, 58, 239);
    ASSERT_TRUE(BuildTrackMapGeometry(map, QRect(0, 0, 288, 144), geometry));
    EXPECT_EQ(geometry.Scale, 1);
    EXPECT_EQ(geometry.OffsetX, 24 + (240 - 479) / 2);
    EXPECT_EQ(geometry.OffsetY, 12);

    // Smaller than the box both ways, or no box at all: cannot be drawn.
    SetHeaderInt32(map, 50, 100);
    // 100 units over 200 pixels divide to a scale of 0, which could not be used as a divisor for
    // the points, so the function has to report failure.
    SetHeaderInt32(map, 58, 100);
    EXPECT_FALSE(BuildTrackMapGeometry(map, QRect(0, 0, 240, 240), geometry));
    SetHeaderInt32(map, 50, 100000);
    // With a height or width of 0 there is no box left to fit the outline into, whatever the size
    // of the map.
    EXPECT_FALSE(BuildTrackMapGeometry(map, QRect(0, 0, 240, 0), geometry));
    EXPECT_FALSE(BuildTrackMapGeometry(map, QRect(0, 0, 0, 240), geometry));
}

TEST(TrackMapGeometry, RepeatsAndStraightRunsAreThinnedOut)
{
    // Ten short steps right, then ten down: the straight run becomes one
    // line, and the turn's first steps bend little enough to join it.
    std::vector<std::int32_t> lengths(20, 1000);
    TrackMapFiler map = MapOf(lengths, {}, {});
    // A heading of minus a quarter turn points down the screen, where y grows. The heading at
    // index 20, one past the last segment, stays 0.
    for (int i = 10; i < 20; ++i)
        map.Headings[i] = static_cast<float>(-M_PI / 2);
    SetHeaderInt32(map, 50, 10000);
    SetHeaderInt32(map, 58, 10000);
    TrackMapGeometry geometry;
    ASSERT_TRUE(BuildTrackMapGeometry(map, QRect(0, 0, 120, 120), geometry));
    // The box is 100 pixels and the scale 100, so each step is 10 pixels long. Points keeps the
    // start and all 20 steps, because distances are looked up by point index; only Outline is
    // thinned.
    EXPECT_EQ(geometry.Points.size(), 21u);
    ASSERT_EQ(geometry.Outline.size(), 4u);
    EXPECT_EQ(geometry.Outline.front(), geometry.Points.front());
    EXPECT_EQ(geometry.Outline.back(), geometry.Points.back());
    // Neighbouring outline points must differ, since a line from a point to itself adds nothing to
    // the drawing.
    for (std::size_t i = 1; i < geometry.Outline.size(); ++i)
        EXPECT_NE(geometry.Outline[i], geometry.Outline[i - 1]);
}

TEST(TrackMapGeometry, TheWalkFollowsSectionsAndSegments)
{
    // A square of four 100,000-unit sides, one section each.
    const TrackMapFiler square = MapOf({100000, 100000, 100000, 100000}, {10, 20, 30, 40}, {1, 2, 3, 4});
    const std::vector<QPoint> points = {{10, 20}, {110, 20}, {110, 120}, {10, 120}, {10, 20}};
    // Two sections of 300,000 and 400,000 large units.
    const TrackMapFiler longLap =
        MapOf({1500000000, 1500000000, 1500000000, 500000000}, {300000, 400000}, {2, 4});
    const std::vector<QPoint> longPoints = {{0, 0}, {90, 0}, {90, 90}, {0, 90}, {0, 0}};
    // The references bind to the maps and point lists declared in this test, which outlive the
    // table, so a row costs no copy of a map.
    struct Case {
        const char* What;
        const TrackMapFiler& Map;
        const std::vector<QPoint>& Points;
        std::int64_t D;
        QPoint Expected;
    };
    const TrackMapFiler none = MapOf({100000}, {}, {});
    const Case cases[] = {
        {"inside the first segment", square, points, 50000, {60, 20}},
        {"exactly a section's end starts the next", square, points, 100000, {110, 20}},
        {"inside the second section", square, points, 150000, {110, 70}},
        {"the last segment leads to point 0", square, points, 350000, {10, 70}},
        {"beyond the last section", square, points, 500000, {10, 20}},
        {"a negative distance", square, points, -5, {10, 20}},
        {"no sections", none, points, 50000, {0, 0}},
        {"a section end past 32 bits", longLap, longPoints, 2000000000, {90, 30}},
    };
    // Two rows traced: 150,000 is 50,000 past the end of section one, so it lies halfway down the
    // second side, at (110, 70). In the long lap 2,000,000,000 leaves 500,000,000 after the first
    // segment, a third of the second, which gives 90 / 3 = 30 pixels down.
    for (const Case& test : cases)
        EXPECT_EQ(TrackMapDistanceToPoint(test.Map, test.Points, test.D), test.Expected) << test.What;
    // The second argument is a power of ten: 5 x 10,000 = 50,000 with exponent 0, and 5 x 100 =
    // 500 with exponent -2. In the last check 1,000,000 x 10,000 does not fit in 32 bits.
    EXPECT_EQ(TrackMapScaledDistance(5, 0), 50000);
    EXPECT_EQ(TrackMapScaledDistance(5, -2), 500);
    // A scaling that overflows keeps the raw value.
    EXPECT_EQ(TrackMapScaledDistance(1000000, 0), 1000000);
}

// Track maps on a gauge window, with the square track at hand.
class TrackMapGauge : public GaugeTest {
protected:
    void SetUp() override
    {
        GaugeTest::SetUp();
        Window = std::make_unique<TFormGauges>(nullptr, nullptr, nullptr);
        // With the timer stopped, nothing but the test's own calls can repaint a gauge or clear
        // its refresh flag between two checks.
        Window->Timer1->stop();
        Window->resize(450, 450);
        Window->show();
    }
    void TearDown() override
    {
        // The window goes first, so no gauge is alive when the lap and the map are taken away.
        // Without the two resets, the next test would start with this test's map and lap.
        Window.reset();
        SetReferenceLap(nullptr);
        CurrentTrackMap() = TrackMapFiler();
        GaugeTest::TearDown();
    }
    TTrackMap2* AddMap(QRect bounds = QRect(0, 0, 260, 280))
    {
        // The scroll box's client widget is the Qt parent and deletes the gauge together with the
        // window, so tests keep plain pointers. A test may still delete a gauge earlier, as Qt
        // then removes it from its parent.
        auto* gauge = new TTrackMap2(Window->OutputScrollBox->Client(), nullptr);
        gauge->Tag = kTagTrackMap2;
        gauge->setGeometry(bounds);
        gauge->show();
        return gauge;
    }
    // Takes any map, not only the square one, and sends it through a real file so that the loader
    // is exercised too. ASSERT_TRUE leaves only this helper when it fails; the calling test goes
    // on.
    void LoadSquare(const Mp1& file = SquareTrack())
    {
        const std::string path = Folder.File("square.mp1");
        file.WriteTo(path);
        ASSERT_TRUE(LoadTrackMapFile(path));
    }
    // Paints once, so the geometry is built.
    static QImage Painted(TTrackMap1& gauge) { return Render(gauge); }

    TempFolder Folder;
    std::unique_ptr<TFormGauges> Window;
};

TEST_F(TrackMapGauge, TheCaptionFollowsTheCurrentMap)
{
    TTrackMap2* first = AddMap();
    TTrackMap2* second = AddMap(QRect(260, 0, 180, 180));
    EXPECT_EQ(first->GetCaption(), "Track Map : no file loaded");
    Shoot(*first, "track_map_no_file.png");
    LoadSquare();
    // No paint has happened since the load, so the caption must change through the load itself,
    // for both gauges. Loading a map is also not an edit of the layout, which is why Modified
    // stays false.
    EXPECT_EQ(first->GetCaption(), "Silverbank");
    EXPECT_EQ(second->GetCaption(), "Silverbank");
    EXPECT_FALSE(first->Modified);

    // A failed load leaves the map drawn.
    kvrtest::ScriptedPrompts prompts;
    // The answer must be queued before the load, because the error message is shown from inside
    // LoadTrackMapFile.
    prompts.Then(IDOK);
    EXPECT_FALSE(LoadTrackMapFile(Folder.File("missing.mp1")));
    EXPECT_EQ(prompts.Last().Text,
              QString::fromStdString("Error loading file " + Folder.File("missing.mp1") + "\nNo such file or directory"));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
    const QImage picture = Painted(*first);
    EXPECT_EQ(first->GetCaption(), "Silverbank");
    // Four sides give five points, the start and one at the end of each side. Point 1 is the first
    // corner, and black there shows that the earlier map is still painted.
    EXPECT_EQ(first->Geometry().Points.size(), 5u);
    const QPoint corner = first->Geometry().Points[1];
    EXPECT_EQ(picture.pixelColor(corner), ColorToQColor(clBlack));
}

TEST_F(TrackMapGauge, AMapTooSmallToDrawSaysSo)
{
    TTrackMap2* gauge = AddMap();
    TTrackMap2* other = AddMap(QRect(260, 0, 180, 180));
    Mp1 tiny = SquareTrack();
    // A map 10 units wide and high comes out at a scale of 0 in a box of this size, the case that
    // BuildTrackMapGeometry refuses.
    tiny.Lengths = {10, 10, 10, 10};
    tiny.MaxX = 10;
    tiny.MaxY = 10;
    LoadSquare(tiny);
    Painted(*gauge);
    EXPECT_EQ(gauge->GetCaption(), "Unable to draw track - file may be corrupt");
    // The order of the two paints matters. The first gauge to fail clears Loaded on the shared map
    // and shows the message; the second then finds no loaded map, so it does not try to build one
    // and keeps the track's name.
    EXPECT_FALSE(CurrentTrackMap().Loaded);
    Painted(*other);
    EXPECT_EQ(other->GetCaption(), "Silverbank");
    // Without geometry there are no points to walk, so a distance maps to the origin.
    EXPECT_EQ(gauge->DistanceToPoint(5), QPoint(0, 0));
}

TEST_F(TrackMapGauge, NewDistancesOnlyMoveTheDot)
{
    LoadSquare();
    TTrackMap2* gauge = AddMap();
    Painted(*gauge);
    ASSERT_TRUE(gauge->GeometryValid);
    const std::vector<QPoint>& points = gauge->Geometry().Points;

    // The flag is cleared just before each SetValue, so that finding it set afterwards can only be
    // the work of that call.
    gauge->SetRefreshPendingFlag(false);
    gauge->SetValue(0, 5, 0);
    EXPECT_TRUE(gauge->GetRefreshPendingFlag());
    EXPECT_EQ(gauge->IndicatorPosition(), gauge->DistanceToPoint(5));
    // The track starts along a horizontal side, so the dot keeps the y of the start and only moves
    // to the right.
    EXPECT_EQ(gauge->IndicatorPosition().y(), points[0].y());
    EXPECT_GT(gauge->IndicatorPosition().x(), points[0].x());

    // The same value returns at once; a move inside one pixel paints nothing.
    gauge->SetRefreshPendingFlag(false);
    gauge->SetValue(0, 5, 0);
    EXPECT_FALSE(gauge->GetRefreshPendingFlag());
    // In hundredths a raw step is 100 units, a fifth of a pixel at this scale.
    ASSERT_EQ(gauge->Geometry().Scale, 500);
    gauge->SetChannelId(kLapTime);
    Painted(*gauge);
    // At 100 units a step and 500 units a pixel, 400 lies 40,000 / 500 = 80 pixels along. 401 adds
    // a fifth of a pixel and rounds to the same place, while 410 adds two whole pixels and has to
    // ask for a repaint.
    gauge->SetValue(0, 400, 0);
    const QPoint at = gauge->IndicatorPosition();
    gauge->SetRefreshPendingFlag(false);
    gauge->SetValue(0, 401, 0);
    EXPECT_EQ(gauge->IndicatorPosition(), at);
    EXPECT_FALSE(gauge->GetRefreshPendingFlag());
    gauge->SetValue(0, 410, 0);
    EXPECT_TRUE(gauge->GetRefreshPendingFlag());
}

TEST_F(TrackMapGauge, SectionsAreComputedEvenWhenHidden)
{
    // A straight track heading right, in two sections.
    Mp1 straight;
    straight.Lengths = {50000, 50000, 50000, 50000};
    straight.Headings = {0, 0, 0, 0};
    straight.MaxX = 200000;
    straight.MaxY = 10000;
    straight.TrackName = "Straight";
    // The sections end at 100,000 and 200,000 units, which are points 2 and 4 of the five.
    straight.SectionDistances = {10, 20};
    straight.SectionEndPoints = {2, 4};
    straight.SectionNames = {"One", "Two"};
    LoadSquare(straight);
    TTrackMap2* gauge = AddMap();
    Painted(*gauge);
    ASSERT_EQ(gauge->Geometry().Leaders.size(), 2u);
    const std::vector<QPoint>& points = gauge->Geometry().Points;
    // A leader starts at the middle point of its section: point 1 for points 0 to 2, and point 3
    // for points 2 to 4. The first goes down by 30 pixels and the second goes up, so neighbouring
    // names fall on opposite sides of the track.
    EXPECT_GT(gauge->Geometry().Leaders[0].Y2, points[1].y());
    EXPECT_LT(gauge->Geometry().Leaders[1].Y2, points[3].y());
    EXPECT_EQ(gauge->Geometry().Leaders[0].Y2, points[1].y() + 30);
    // The marker crosses the track at right angles. The track runs to the right here, so the
    // marker is upright, 5 pixels to either side of the point.
    EXPECT_EQ(gauge->Geometry().EndMarkers[0], (LineSegment{points[2].x(), points[2].y() - 5, points[2].x(), points[2].y() + 5}));
    ASSERT_EQ(gauge->Labels().size(), 2u);
    EXPECT_EQ(gauge->Labels()[1].Text, "Two");

    // Hidden, nothing is drawn at the leader's end; shown, it is.
    const QPoint leaderEnd(gauge->Geometry().Leaders[0].X1, gauge->Geometry().Leaders[0].Y1 + 10);
    const QColor back = ColorToQColor(clWhite);
    EXPECT_EQ(Painted(*gauge).pixelColor(leaderEnd), back);
    gauge->SetShowSections(true);
    EXPECT_EQ(Painted(*gauge).pixelColor(leaderEnd), ColorToQColor(clBlue));
    gauge->SetShowSections(false);
    Painted(*gauge);
    EXPECT_EQ(gauge->Geometry().Leaders.size(), 2u);
}

TEST_F(TrackMapGauge, SettersMarkTheGaugeOnlyForNewValuesButTheKeyAlways)
{
    TTrackMap2* gauge = AddMap();
    gauge->Modified = false;
    // These three calls repeat the values a new gauge already has, so they must not mark it as
    // changed.
    gauge->SetTrackColor(clBlack);
    gauge->SetIndicatorRadius(4);
    gauge->SetShowRefIndicator(false);
    EXPECT_FALSE(gauge->Modified);
    // GeometryValid is set by hand to see which setter clears it. A new track colour does, whereas
    // the indicator radius does not touch the outline and leaves it alone.
    gauge->GeometryValid = true;
    gauge->SetTrackColor(clGreen);
    EXPECT_TRUE(gauge->Modified);
    EXPECT_FALSE(gauge->GeometryValid);
    gauge->GeometryValid = true;
    gauge->SetIndicatorRadius(6);
    EXPECT_TRUE(gauge->GeometryValid);

    gauge->Modified = false;
    gauge->SetKeyPos(TMKEYPOS_BL);
    EXPECT_TRUE(gauge->Modified);
    // The second channel is a constant, the running lap time. It counts as present only while the
    // reference dot is shown, and it is not stored because there is nothing to choose.
    EXPECT_EQ(gauge->GetSecondChannelId(), TTrackMap1::kRunningLapTimeChannel);
    EXPECT_FALSE(gauge->HasSecondChannel());
    gauge->SetShowRefIndicator(true);
    EXPECT_TRUE(gauge->HasSecondChannel());
    EXPECT_FALSE(gauge->IsSecondChannelIdStored());
}

TEST_F(TrackMapGauge, TheDotsArePaintedWhereTheDistancesPutThem)
{
    const std::string lapFile = Folder.File("lap.td1");
    reflaptest::EvenLap(200).WriteTo(lapFile);
    auto lap = std::make_unique<ReferenceLapFiler>();
    // The lap is read before it is handed over; after the move the holder owns it and the local
    // pointer is empty.
    lap->Read(lapFile);
    SetReferenceLap(std::move(lap));

    LoadSquare();
    TTrackMap2* gauge = AddMap();
    gauge->SetShowSections(true);
    gauge->SetShowRefIndicator(true);
    gauge->SetRefIndicatorColor(clPurple);
    // The paint builds the geometry first, since SetValue needs the points to turn distances into
    // positions.
    Painted(*gauge);
    // 15 is the car's distance and 500 the running lap time. The time looks up the distance that
    // the reference lap had reached by then, so the two dots can be apart.
    gauge->SetValue(0, 15, 500);
    const std::uint32_t refDistance = HeldReferenceLap()->ValueAt(500) / 10;
    ASSERT_TRUE(gauge->ReferenceValid());
    EXPECT_EQ(gauge->ReferencePosition(), gauge->DistanceToPoint(static_cast<std::int32_t>(refDistance)));
    EXPECT_NE(gauge->ReferencePosition(), gauge->IndicatorPosition());

    const QImage picture = Painted(*gauge);
    EXPECT_EQ(picture.pixelColor(gauge->IndicatorPosition()), ColorToQColor(clRed));
    const QPoint ref = gauge->ReferencePosition();
    EXPECT_EQ(picture.pixelColor(ref + QPoint(0, 2)), ColorToQColor(clPurple));
    EXPECT_EQ(picture.pixelColor(ref + QPoint(2, 0)), ColorToQColor(clPurple));
    // The circle is hollow: between the arms of the cross the map shows.
    EXPECT_NE(picture.pixelColor(ref + QPoint(1, 1)), ColorToQColor(clPurple));
    EXPECT_NE(picture.pixelColor(ref + QPoint(-1, -1)), ColorToQColor(clPurple));
    Shoot(*gauge, "track_map_square.png");

    // Off and on again: no dot until the next distance.
    gauge->SetShowRefIndicator(false);
    gauge->SetShowRefIndicator(true);
    // Switching the dot off forgets its position, so switching it on again does not bring back a
    // stale one.
    EXPECT_FALSE(gauge->ReferenceValid());
    gauge->SetValue(0, 16, 600);
    EXPECT_TRUE(gauge->ReferenceValid());

    // Without a lap held there is none.
    SetReferenceLap(nullptr);
    gauge->SetRefreshPendingFlag(false);
    gauge->SetValue(0, 17, 700);
    EXPECT_FALSE(gauge->ReferenceValid());
    EXPECT_TRUE(gauge->GetRefreshPendingFlag());
}

TEST_F(TrackMapGauge, AnOldTrackMapUpgradesKeepingItsSettings)
{
    TempFolder folder;
    WriteFileBytes(folder.File("old.tvw2"), LayoutFileBytes(HexFixture("track_map1_old.hex"), 1));
    ASSERT_TRUE(Window->OpenLayout(folder.File("old.tvw2")));
    ASSERT_EQ(Window->Gauges().size(), 1u);
    // The stored item is of the older kind. The cast shows that it was replaced by a TTrackMap2
    // object, and the tag shows that it is also saved as one from now on.
    auto* map = dynamic_cast<TTrackMap2*>(Window->Gauges()[0]);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Tag, kTagTrackMap2);
    EXPECT_EQ(map->GetTrackWidth(), 5);
    EXPECT_TRUE(map->GetShowSections());
    EXPECT_EQ(map->GetKeyPos(), TMKEYPOS_BL);
    EXPECT_EQ(map->geometry(), QRect(10, 20, 200, 180));
}

TEST_F(TrackMapGauge, LayoutsCarryOnlyWhatDiffersAndReadBackWhole)
{
    TTrackMap2* plain = AddMap();
    std::string bytes;
    ASSERT_TRUE(Window->WriteGauge(bytes, *plain));
    for (const char* absent : {"ShowSections", "GraphBackColor", "TrackColor", "IndicatorColor", "SectionEndColor",
                               "SectionLineColor", "TrackWidth", "IndicatorRadius", "ShowRefIndicator",
                               "RefIndicatorColor", "BroadcastRXEnabled", "KeyVisible", "KeyType", "KeyPos",
                               "SecondChannelId"})
        EXPECT_EQ(bytes.find(absent), std::string::npos) << absent;
    // The plain gauge must go before the save below, or the layout would hold two gauges and the
    // later count of one would fail.
    delete plain;

    TTrackMap2* gauge = AddMap();
    gauge->SetChannelId(kSpeed);
    gauge->SetShowSections(true);
    // The colours all differ, as do the width and the radius, so two properties swapped in reading
    // or writing would show up.
    gauge->SetGraphBackColor(0x00FFFF);
    gauge->SetTrackColor(0x800000);
    gauge->SetIndicatorColor(0x00FF00);
    gauge->SetSectionEndColor(0x000080);
    gauge->SetSectionLineColor(0x808000);
    gauge->SetTrackWidth(7);
    gauge->SetIndicatorRadius(9);
    gauge->SetShowRefIndicator(true);
    gauge->SetRefIndicatorColor(0x123456);
    gauge->SetBroadcastRXEnabled(true);
    gauge->SetKeyVisible(true);
    gauge->SetKeyType(TMKEY_DEVICE);
    gauge->SetKeyPos(TMKEYPOS_TR);
    const std::string first = Folder.File("first.tvw2");
    ASSERT_TRUE(Window->SaveLayoutAs(first));
    // Even with the reference dot on, the second channel stays out of the file because it is
    // fixed.
    EXPECT_EQ(ReadFileBytes(first).find("SecondChannelId"), std::string::npos);
    TFormGauges other(nullptr, nullptr, nullptr);
    other.Timer1->stop();
    ASSERT_TRUE(other.OpenLayout(first));
    const std::string second = Folder.File("second.tvw2");
    ASSERT_TRUE(other.SaveLayoutAs(second));
    // Equal bytes prove that nothing was lost between reading and writing again. A property
    // missing from both files would pass this check, so some values are also read back below.
    EXPECT_EQ(ReadFileBytes(second), ReadFileBytes(first));
    ASSERT_EQ(other.Gauges().size(), 1u);
    auto* read = dynamic_cast<TTrackMap2*>(other.Gauges()[0]);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetRefIndicatorColor(), 0x123456);
    EXPECT_EQ(read->GetKeyType(), TMKEY_DEVICE);
    EXPECT_EQ(read->GetKeyPos(), TMKEYPOS_TR);
    EXPECT_TRUE(read->GetBroadcastRXEnabled());
    EXPECT_EQ(read->GetIndicatorRadius(), 9);
}

} // namespace

/*
 * Exercises the point list that CreateGpsCoordinateHelper builds for a venue and a circuit type.
 * Load reads the venue's six slots into named points, edits change the list alone, and Save writes
 * points and notation back. Type 2 acts as an open circuit that keeps its finish in the last slot;
 * types 0, 1 and 7 pack their points from slot 0. The notation in use for display is shared
 * outside the helper, so the fixture resets it after each test.
 */
#include "details/gps_coordinate_helper.h"

#include "details/details_file.h"
#include "tests/details/details_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Holds the longitude first, as the venue's points do, with value equality so that whole slot
// lists can be compared in one check.
struct Slot {
    std::int32_t Longitude;
    std::int32_t Latitude;
    bool operator==(const Slot&) const = default;
};

std::vector<Slot> Slots(const CVenue& venue)
{
    std::vector<Slot> stored;
    for (const VENUE_GPS_POINT& p : venue.Data->GpsPoints)
        stored.push_back({p.Longitude, p.Latitude});
    return stored;
}

std::vector<std::string> Names(const CGpsCoordinateHelper& helper)
{
    std::vector<std::string> names;
    for (const GpsPointPtr& point : helper.GetPoints())
        names.push_back(point->Name);
    return names;
}

// Takes the latitude first, the reverse of Slot, so swapped arguments would compile unnoticed.
// Many tests pass equal values, where the order does not matter.
GpsPointPtr Point(std::int32_t latitude, std::int32_t longitude)
{
    GpsPointPtr point(new CGpsCoordinates);
    point->Latitude = latitude;
    point->Longitude = longitude;
    return point;
}

const Slot kA{1450000001, -375000001};
const Slot kB{1450000002, -375000002};
const Slot kC{1450000003, -375000003};
const Slot kEmpty{0, 0};

// Leaves a gap between slot 1 and slot 5, so the tests can tell whether loading skips empty slots
// and where saving puts the third point.
class GpsPointHelper : public kvrtest::DetailsFixture {
protected:
    GpsPointHelper()
    {
        Venue.Data->GpsPoints[0] = {kA.Longitude, kA.Latitude};
        Venue.Data->GpsPoints[1] = {kB.Longitude, kB.Latitude};
        Venue.Data->GpsPoints[5] = {kC.Longitude, kC.Latitude};
        Venue.Data->GpsNotation = 2;
    }
    ~GpsPointHelper() override { SetCurrentGpsNotation(0); }
    CVenue Venue;
};

} // namespace

TEST_F(GpsPointHelper, AnOpenCircuitKeepsItsFinishInTheLastSlot)
{
    auto helper = CreateGpsCoordinateHelper(Venue, 2);
    // The copy is made before Load, so the later comparison would show a change that loading made
    // to the venue.
    const CVenue untouched(Venue);
    helper->Load();
    EXPECT_EQ(Names(*helper), (std::vector<std::string>{"Start ", "Split ", "Finish "}));
    EXPECT_EQ(helper->GetNotation(), 2);
    EXPECT_EQ(CurrentGpsView()->GetNotation(), 0) << "loading makes nothing current";
    EXPECT_TRUE(Venue.IsSameData(*untouched.Data)) << "the venue changes only on Save";
    helper->Save();
    EXPECT_EQ(Slots(Venue), (std::vector<Slot>{kA, kB, kEmpty, kEmpty, kEmpty, kC}));

    helper->RemovePoint(helper->GetPoints().front());
    EXPECT_EQ(Names(*helper), (std::vector<std::string>{"Start ", "Finish "}));
    helper->Save();
    EXPECT_EQ(Slots(Venue), (std::vector<Slot>{kB, kEmpty, kEmpty, kEmpty, kEmpty, kC}));

    // With six points the open layout has no gap: points 1 to 5 take slots 0 to 4 and the sixth,
    // the finish, takes slot 5.
    helper->RemoveAllPoints();
    for (int i = 1; i <= 6; ++i)
        ASSERT_TRUE(helper->AddPoint(Point(i, i)));
    helper->Save();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Slots(Venue)[std::size_t(i)], (Slot{i + 1, i + 1}));
    EXPECT_EQ(Names(*helper).back(), "Finish ");

    // A lone point counts as the start, not the finish, so it goes to slot 0, and Save also clears
    // the finish left in slot 5.
    helper->RemoveAllPoints();
    helper->AddPoint(Point(5, 5));
    EXPECT_EQ(Names(*helper), std::vector<std::string>{"Start "});
    helper->Save();
    EXPECT_EQ(Slots(Venue)[0], (Slot{5, 5}));
    EXPECT_EQ(Slots(Venue)[5], kEmpty);
}

TEST_F(GpsPointHelper, AClosedCircuitLaysItsPointsInOrder)
{
    for (int type : {0, 1, 7}) {
        SCOPED_TRACE(type);
        // Each type needs its own copy, because Save moves kC from slot 5 to slot 2 and the next
        // type would no longer start from the gap.
        CVenue venue(Venue);
        auto helper = CreateGpsCoordinateHelper(venue, type);
        helper->Load();
        EXPECT_EQ(Names(*helper), (std::vector<std::string>{"Start/Stop", "Split ", "Split "}));
        helper->Save();
        EXPECT_EQ(Slots(venue), (std::vector<Slot>{kA, kB, kC, kEmpty, kEmpty, kEmpty}));
    }
}

TEST_F(GpsPointHelper, PointsAtZeroAndASeventhPointAreRefused)
{
    // Without Load the helper starts empty, although the venue already holds three points.
    auto helper = CreateGpsCoordinateHelper(Venue, 0);
    EXPECT_TRUE(helper->IsEmpty());
    EXPECT_FALSE(helper->AddPoint(Point(0, 0)));
    EXPECT_TRUE(helper->AddPoint(Point(0, 1))) << "one value 0 is a point";
    for (int i = 2; i <= 6; ++i)
        ASSERT_TRUE(helper->AddPoint(Point(i, i)));
    EXPECT_TRUE(helper->IsFull());
    // An anchor from the list makes this a true insert, so the limit of six is checked on that
    // path as well as on AddPoint.
    const GpsPointPtr first = helper->GetPoints().front();
    EXPECT_FALSE(helper->AddPoint(Point(7, 7)));
    EXPECT_FALSE(helper->InsertPoint(first, Point(7, 7)));
    EXPECT_EQ(helper->GetCount(), 6);
    EXPECT_TRUE(helper->HasPoints());
}

TEST_F(GpsPointHelper, InsertingPlacesBeforeAPointOrAppends)
{
    auto helper = CreateGpsCoordinateHelper(Venue, 2);
    helper->Load();
    const GpsPointPtr b = *std::next(helper->GetPoints().begin());
    const GpsPointPtr inserted = Point(9, 9);
    ASSERT_TRUE(helper->InsertPoint(b, inserted));
    EXPECT_EQ(*std::next(helper->GetPoints().begin()), inserted);
    EXPECT_EQ(Names(*helper), (std::vector<std::string>{"Start ", "Split ", "Split ", "Finish "}));

    const GpsPointPtr appended = Point(8, 8);
    // The anchor is a new object that is not in the list, so the point goes to the end and takes
    // over the finish name.
    ASSERT_TRUE(helper->InsertPoint(Point(1, 1), appended));
    EXPECT_EQ(helper->GetPoints().back(), appended);
    EXPECT_EQ(Names(*helper).back(), "Finish ");

    helper->RemovePoint(Point(9, 9));
    EXPECT_EQ(helper->GetCount(), 5) << "an equal point that is not in the list removes nothing";
}

TEST_F(GpsPointHelper, MovingSwapsCoordinatesAndKeepsTheNames)
{
    auto helper = CreateGpsCoordinateHelper(Venue, 2);
    helper->Load();
    const GpsPointPtr a = helper->GetPoints().front();
    const GpsPointPtr b = *std::next(helper->GetPoints().begin());
    const GpsPointPtr c = helper->GetPoints().back();
    // True moves towards the start and false towards the end; at either end there is no neighbour
    // and the result is null.
    EXPECT_FALSE(helper->MovePoint(a, true));
    EXPECT_FALSE(helper->MovePoint(c, false));
    EXPECT_FALSE(helper->GetPreviousPoint(Point(1, 1)));
    EXPECT_EQ(helper->GetNextPoint(a), b);
    EXPECT_EQ(helper->GetPreviousPoint(c), b);

    // The point objects stay in place and swap coordinates. Afterwards b holds kC and c holds kB,
    // so Save writes kC to slot 1 and kB to slot 5.
    const GpsPointPtr moved = helper->MovePoint(c, true);
    EXPECT_EQ(moved, b) << "the middle place now holds the moved coordinates";
    EXPECT_EQ(Names(*helper), (std::vector<std::string>{"Start ", "Split ", "Finish "}));
    helper->Save();
    EXPECT_EQ(Slots(Venue), (std::vector<Slot>{kA, kC, kEmpty, kEmpty, kEmpty, kB}));
}

TEST_F(GpsPointHelper, NotationsAreKeptAndMadeCurrentWhenKnown)
{
    auto helper = CreateGpsCoordinateHelper(Venue, 0);
    helper->Load();
    // A refused notation leaves the one loaded from the venue, 2, in place.
    EXPECT_FALSE(helper->SetNotation(3));
    EXPECT_EQ(helper->GetNotation(), 2);
    ASSERT_TRUE(helper->SetNotation(1));
    EXPECT_EQ(CurrentGpsView()->GetNotation(), 1);
    // The text follows the current view. The stored -375000001 is 37.5000001 degrees south: 30
    // minutes and 0.00036 seconds, shown as 0.0004.
    EXPECT_EQ(helper->GetPoints().front()->GetLatitudeText(), "37 30' 0.0004\" S");
    // Notation 7 is accepted and later saved, but the current view stays at 1, so a helper's
    // notation and the view's can differ.
    EXPECT_TRUE(helper->SetNotation(7));
    EXPECT_EQ(helper->GetNotation(), 7);
    EXPECT_EQ(CurrentGpsView()->GetNotation(), 1);
    helper->Save();
    EXPECT_EQ(Venue.Data->GpsNotation, 7);
}

/*
 * Edits a venue's GPS points as a list of separate objects: Load copies them out of the venue's
 * block, the list methods change them, and Save writes them back. The two circuit types share the
 * list handling and differ in how they name the places and lay the points out in the block's
 * slots. A slot at 0, 0 counts as unused throughout.
 */
#include "details/gps_coordinate_helper.h"

#include "details/details_file.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int kOpenCircuit = 2;
constexpr int kRefusedNotation = 3;

} // namespace

CGpsCoordinateHelper::~CGpsCoordinateHelper() = default;

void CGpsCoordinateHelper::Load()
{
    for (const VENUE_GPS_POINT& slot : m_venue.Data->GpsPoints) {
        // A fresh object for each slot, so edits stay out of the block until Save. AddPoint turns
        // down 0, 0, which closes the gaps: slots 1, 2 and 6 in use become a list of three.
        GpsPointPtr point(new CGpsCoordinates);
        point->Latitude = slot.Latitude;
        point->Longitude = slot.Longitude;
        AddPoint(point);
    }
    // Set directly, not through SetNotation, so loading a venue leaves the program's current
    // notation as it was.
    m_notation = m_venue.Data->GpsNotation;
}

void CGpsCoordinateHelper::Save()
{
    m_venue.Data->GpsNotation = static_cast<std::int16_t>(m_notation);
    StorePoints(*m_venue.Data);
}

bool CGpsCoordinateHelper::AddPoint(const GpsPointPtr& point)
{
    if (IsFull() || !point || point->IsZero())
        return false;
    point->Name = GetPointName(GetCount());
    m_points.push_back(point);
    // A new last point can change the names before it: on an open circuit the former finish
    // becomes a split.
    RenamePoints();
    return true;
}

bool CGpsCoordinateHelper::InsertPoint(const GpsPointPtr& position, const GpsPointPtr& point)
{
    if (IsFull() || !point)
        return false;
    const auto at = std::find(m_points.begin(), m_points.end(), position);
    if (at == m_points.end())
        return AddPoint(point);
    // The points from here on move down one place, so their names are given again.
    m_points.insert(at, point);
    RenamePoints();
    return true;
}

void CGpsCoordinateHelper::RemovePoint(const GpsPointPtr& point)
{
    const GpsPointPtr kept = point; // the caller's reference may be the list's own
    const std::size_t before = m_points.size();
    m_points.remove(kept);
    if (m_points.size() != before)
        RenamePoints();
}

void CGpsCoordinateHelper::RemoveAllPoints()
{
    m_points.clear();
}

GpsPointPtr CGpsCoordinateHelper::GetPreviousPoint(const GpsPointPtr& point) const
{
    const auto at = std::find(m_points.begin(), m_points.end(), point);
    if (at == m_points.end() || at == m_points.begin())
        return GpsPointPtr();
    return *std::prev(at);
}

GpsPointPtr CGpsCoordinateHelper::GetNextPoint(const GpsPointPtr& point) const
{
    const auto at = std::find(m_points.begin(), m_points.end(), point);
    if (at == m_points.end() || std::next(at) == m_points.end())
        return GpsPointPtr();
    return *std::next(at);
}

GpsPointPtr CGpsCoordinateHelper::MovePoint(const GpsPointPtr& point, bool up)
{
    GpsPointPtr neighbour = up ? GetPreviousPoint(point) : GetNextPoint(point);
    if (neighbour) {
        // The objects keep their places and names and only the coordinates trade. The neighbour
        // returned is therefore the object that now holds the moved position.
        std::swap(point->Latitude, neighbour->Latitude);
        std::swap(point->Longitude, neighbour->Longitude);
    }
    return neighbour;
}

bool CGpsCoordinateHelper::SetNotation(int notation)
{
    if (notation == kRefusedNotation)
        return false;
    m_notation = notation;
    SetCurrentGpsNotation(notation);
    return true;
}

void CGpsCoordinateHelper::RenamePoints()
{
    int index = 0;
    for (const GpsPointPtr& point : m_points)
        point->Name = GetPointName(index++);
}

void CGpsCoordinateHelper::StoreInOrder(VENUE_DETAILS& block) const
{
    // The loop has no bounds check of its own; it relies on the list staying within
    // MaxGpsCoordinates and on the block having that many slots.
    int slot = 0;
    // Longitude comes first in the braces, which fill the slot's members in order.
    for (const GpsPointPtr& point : m_points)
        block.GpsPoints[slot++] = {point->Longitude, point->Latitude};
    // Clears what an earlier, longer list left behind; otherwise Load would bring the removed
    // points back.
    for (; slot < kVenueGpsPointCount; ++slot)
        block.GpsPoints[slot] = {0, 0};
}

std::string CGpsCoordinateHelperClosedCircuitType::GetPointName(int index) const
{
    return index == 0 ? "Start/Stop" : "Split ";
}

void CGpsCoordinateHelperClosedCircuitType::StorePoints(VENUE_DETAILS& block) const
{
    StoreInOrder(block);
}

std::string CGpsCoordinateHelperOpenCircuitType::GetPointName(int index) const
{
    return index == 0 ? "Start " : "Finish ";
}

void CGpsCoordinateHelperOpenCircuitType::RenamePoints()
{
    int index = 0;
    for (const GpsPointPtr& point : m_points) {
        const bool last = index == GetCount() - 1;
        // The first test wins, so a single point is a start and not a finish.
        point->Name = index == 0 ? "Start " : last ? "Finish " : "Split ";
        ++index;
    }
}

void CGpsCoordinateHelperOpenCircuitType::StorePoints(VENUE_DETAILS& block) const
{
    const int count = GetCount();
    // Fewer than two points have no finish to set apart, and a full list already ends in the last
    // slot.
    if (count < 2 || count == MaxGpsCoordinates) {
        StoreInOrder(block);
        return;
    }
    int slot = 0;
    for (const GpsPointPtr& point : m_points) {
        if (slot == count - 1)
            break;
        block.GpsPoints[slot++] = {point->Longitude, point->Latitude};
    }
    // With three points, the start and the split take slots 1 and 2, this loop empties 3 to 5, and
    // the finish goes into 6.
    for (; slot < kVenueGpsPointCount - 1; ++slot)
        block.GpsPoints[slot] = {0, 0};
    block.GpsPoints[kVenueGpsPointCount - 1] = {m_points.back()->Longitude, m_points.back()->Latitude};
}

std::unique_ptr<CGpsCoordinateHelper> CreateGpsCoordinateHelper(CVenue& venue, int circuitType)
{
    if (circuitType == kOpenCircuit)
        return std::make_unique<CGpsCoordinateHelperOpenCircuitType>(venue);
    return std::make_unique<CGpsCoordinateHelperClosedCircuitType>(venue);
}

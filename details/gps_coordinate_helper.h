#pragma once

#include "details/gps_data_types.h"

#include <list>
#include <memory>
#include <string>

class CVenue;
struct VENUE_DETAILS;

using GpsPointPtr = CReferenceCountedPointer<CGpsCoordinates>;

inline constexpr int MaxGpsCoordinates = 6;

// A venue's GPS points while they are edited: an ordered working copy read
// from the venue's block, named after their places in the list by the
// circuit type, and written back only by Save. Points are told apart by
// identity, never by value.
class CGpsCoordinateHelper {
public:
    explicit CGpsCoordinateHelper(CVenue& venue) : m_venue(venue) {}
    virtual ~CGpsCoordinateHelper();
    CGpsCoordinateHelper(const CGpsCoordinateHelper&) = delete;
    CGpsCoordinateHelper& operator=(const CGpsCoordinateHelper&) = delete;

    // The used slots in slot order, and the venue's notation.
    void Load();
    // The notation and the points into the venue's block.
    void Save();

    int GetCount() const { return int(m_points.size()); }
    bool HasPoints() const { return !m_points.empty(); }
    bool IsFull() const { return GetCount() == MaxGpsCoordinates; }
    bool IsEmpty() const { return m_points.empty(); }
    const std::list<GpsPointPtr>& GetPoints() const { return m_points; }

    // False when full, or for a point at 0, 0.
    bool AddPoint(const GpsPointPtr& point);
    // Before the position point; appended when that is not in the list.
    bool InsertPoint(const GpsPointPtr& position, const GpsPointPtr& point);
    void RemovePoint(const GpsPointPtr& point);
    void RemoveAllPoints();
    GpsPointPtr GetPreviousPoint(const GpsPointPtr& point) const;
    GpsPointPtr GetNextPoint(const GpsPointPtr& point) const;
    // Swaps the point's coordinates with its neighbour's (names stay with
    // the places); the neighbour, or null when nothing moved.
    GpsPointPtr MovePoint(const GpsPointPtr& point, bool up);

    // 3 is refused; any other number is kept and made the current notation
    // when it has a view.
    bool SetNotation(int notation);
    int GetNotation() const { return m_notation; }

    // The name of the place in the list (0 first).
    virtual std::string GetPointName(int index) const = 0;

protected:
    virtual void StorePoints(VENUE_DETAILS& block) const = 0;
    virtual void RenamePoints();
    // The points in list order from slot 1, the rest emptied.
    void StoreInOrder(VENUE_DETAILS& block) const;

    std::list<GpsPointPtr> m_points;

private:
    CVenue& m_venue; // not owned; outlives the helper
    int m_notation = 0;
};

// Loop and cross-over circuits: one start/stop line, then splits.
class CGpsCoordinateHelperClosedCircuitType : public CGpsCoordinateHelper {
public:
    using CGpsCoordinateHelper::CGpsCoordinateHelper;
    std::string GetPointName(int index) const override;

protected:
    void StorePoints(VENUE_DETAILS& block) const override;
};

// Open circuits: a start, splits and a finish kept in slot 6.
class CGpsCoordinateHelperOpenCircuitType : public CGpsCoordinateHelper {
public:
    using CGpsCoordinateHelper::CGpsCoordinateHelper;
    std::string GetPointName(int index) const override;

protected:
    void StorePoints(VENUE_DETAILS& block) const override;
    void RenamePoints() override;
};

// The open-circuit helper for circuit type 2, the closed one for any other.
std::unique_ptr<CGpsCoordinateHelper> CreateGpsCoordinateHelper(CVenue& venue, int circuitType);

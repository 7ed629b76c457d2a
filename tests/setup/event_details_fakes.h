#pragma once

// Vehicles and venues of the event details for the calculations windows'
// tests, behind the details seam while a FakeDetails lives.

#include "details/event_details.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace calctest {

class FakeVehicle : public CVehicle {
public:
    FakeVehicle(std::string name, std::int16_t capacity) : Name(std::move(name)), Capacity(capacity) {}
    std::string GetName() const override { return Name; }
    std::int16_t GetTankCapacity() const override { return Capacity; }
    std::int16_t GetVolumeUnit() const override { return 2; } // litre
    void GetGearRatio(int gear, std::uint16_t& numerator, std::uint16_t& denominator) const override
    {
        numerator = Gears[static_cast<std::size_t>(gear - 1)].first;
        denominator = Gears[static_cast<std::size_t>(gear - 1)].second;
    }
    void GetFinalDriveRatio(std::uint16_t& numerator, std::uint16_t& denominator) const override
    {
        numerator = Diff.first;
        denominator = Diff.second;
    }

    std::string Name;
    std::int16_t Capacity;
    std::array<std::pair<std::uint16_t, std::uint16_t>, 10> Gears {};
    std::pair<std::uint16_t, std::uint16_t> Diff {};
};

class FakeVenue : public CVenue {
public:
    FakeVenue(std::string name, std::int16_t laps) : Name(std::move(name)), Laps(laps) {}
    std::string GetName() const override { return Name; }
    std::int16_t GetCircuitType() const override { return 0; }
    std::int16_t GetLapsPerTank() const override { return Laps; }
    bool SaveToFile() override { return true; }

    std::string Name;
    std::int16_t Laps;
};

// Two vehicles and two venues, the first of each current. The vehicle
// editor sets the capacity to 60.0 and counts its runs.
class FakeDetails : public IEventDetails {
public:
    FakeDetails() : m_previous(SetEventDetails(this)) {}
    ~FakeDetails() override { SetEventDetails(m_previous); }

    std::vector<CVehicle*> GetVehicles() override { return {&Kart, &Truck}; }
    std::vector<CVenue*> GetVenues() override { return {&Track, &Ring}; }
    CVehicle* GetCurrentVehicle() override { return CurrentVehicle; }
    CVenue* GetCurrentVenue() override { return CurrentVenue; }
    void SetCurrentVehicle(CVehicle* vehicle) override { CurrentVehicle = vehicle; }
    void SetCurrentVenue(CVenue* venue) override { CurrentVenue = venue; }
    bool EditVehicle(QWidget*, CVehicle& vehicle) override
    {
        ++VehicleEdits;
        static_cast<FakeVehicle&>(vehicle).Capacity = 600;
        return true;
    }
    bool EditVenue(QWidget*, CVenue&) override { return false; }
    void ShowDetails(QWidget*, int) override {}
    bool EditGpsCoordinates(QWidget*, std::int16_t, CVenue&) override { return false; }

    FakeVehicle Kart {"Kart", 0};
    FakeVehicle Truck {"Truck", 455};
    FakeVenue Track {"Track", 1250};
    FakeVenue Ring {"Ring", 0};
    CVehicle* CurrentVehicle = &Kart;
    CVenue* CurrentVenue = &Track;
    int VehicleEdits = 0;

private:
    IEventDetails* m_previous;
};

} // namespace calctest

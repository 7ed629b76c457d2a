#pragma once

// Vehicles and venues of the event details for the calculations windows'
// tests: the application's collections over folders of their own, with the
// editors behind the details seam while a FakeDetails lives.

#include "details/details_collection.h"
#include "details/event_details.h"
#include "foundation/named_directories.h"
#include "tests/support/scoped_named_directories.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <utility>

namespace calctest {

// Two vehicles and two venues, the first of each current. The vehicle
// editor sets the capacity to 60.0 and counts its runs.
class FakeDetails : public IEventDetails {
public:
    using Ratio = std::pair<std::uint16_t, std::uint16_t>;

    FakeDetails() : m_previous(SetEventDetails(this))
    {
        m_folders.Set(VehicleFilesDir, QDir(m_folder.path()).filePath("vehicles").toStdString());
        m_folders.Set(VenueFilesDir, QDir(m_folder.path()).filePath("venues").toStdString());
        Drop();
        Kart = AddVehicle("Kart", 0);
        Truck = AddVehicle("Truck", 455);
        Track = AddVenue("Track", 1250);
        Ring = AddVenue("Ring", 0);
        CVehicleVect::Instance().SetCurrent(Kart);
        CVenueVect::Instance().SetCurrent(Track);
    }
    ~FakeDetails() override
    {
        SetEventDetails(m_previous);
        Drop();
    }

    bool EditVehicle(QWidget*, CVehicle& vehicle) override
    {
        ++VehicleEdits;
        vehicle.Data->TankSize = 600;
        return true;
    }
    bool EditVenue(QWidget*, CVenue&) override { return false; }
    void ShowDetails(QWidget*, int) override {}
    bool EditGpsCoordinates(QWidget*, std::int16_t, CVenue&) override { return false; }

    void SetKartDiff(Ratio ratio)
    {
        Kart->Data->DiffRatioFirst = ratio.first;
        Kart->Data->DiffRatioSecond = ratio.second;
    }
    void SetKartGear(int index, Ratio ratio)
    {
        Kart->Data->GearRatioFirst[index] = ratio.first;
        Kart->Data->GearRatioSecond[index] = ratio.second;
    }

    // Owned by the application's collections.
    CVehicle* Kart;
    CVehicle* Truck;
    CVenue* Track;
    CVenue* Ring;
    int VehicleEdits = 0;

private:
    static void Drop()
    {
        CVehicleVect::DropInstance();
        CVenueVect::DropInstance();
    }
    static CVehicle* AddVehicle(const char* id, std::int16_t capacity)
    {
        auto* vehicle = new CVehicle;
        WriteDetailsText(vehicle->Data->VIN, id);
        vehicle->Data->TankSize = capacity;
        vehicle->Data->TankSizeUnits = 2; // litre
        CVehicleVect::Instance().Add(vehicle);
        CVehicleVect::Instance().MakeUniqueFileName(vehicle);
        return vehicle;
    }
    static CVenue* AddVenue(const char* name, std::int16_t laps)
    {
        auto* venue = new CVenue;
        WriteDetailsText(venue->Data->VenueName, name);
        venue->Data->LapsPerTank = laps;
        CVenueVect::Instance().Add(venue);
        CVenueVect::Instance().MakeUniqueFileName(venue);
        return venue;
    }

    // Beneath the test's home, which goes with the run, as the folders are
    // made again when the records are next read.
    QTemporaryDir m_folder{QDir::home().filePath("details-XXXXXX")};
    kvrtest::ScopedNamedDirectories m_folders;
    IEventDetails* m_previous;
};

} // namespace calctest

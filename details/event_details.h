#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QWidget;

// A vehicle of the event details lists: what the calculations windows read
// of it.
class CVehicle {
public:
    virtual ~CVehicle() = default;
    virtual std::string GetName() const = 0;
    // In tenths of the volume unit; 0 or below when not set.
    virtual std::int16_t GetTankCapacity() const = 0;
    // The unit id of the capacity within the volume data type.
    virtual std::int16_t GetVolumeUnit() const = 0;
    // Gears 1 to 10. A denominator of 0 means the numerator holds the ratio
    // times 1000; a numerator of 0 means the ratio is not set.
    virtual void GetGearRatio(int gear, std::uint16_t& numerator, std::uint16_t& denominator) const = 0;
    virtual void GetFinalDriveRatio(std::uint16_t& numerator, std::uint16_t& denominator) const = 0;
};

// A venue of the event details lists: what the calculations windows read of
// it and the one operation they run on it.
class CVenue {
public:
    virtual ~CVenue() = default;
    virtual std::string GetName() const = 0;
    virtual std::int16_t GetCircuitType() const = 0;
    // In hundredths; 0 or below when not set.
    virtual std::int16_t GetLapsPerTank() const = 0;
    // Writes the venue to its file; false when that fails.
    virtual bool SaveToFile() = 0;
};

// The event details as the calculations windows use them: the vehicle and
// venue lists with their current records, the details window and the
// editors. The details windows install theirs; until then the stand-in has
// empty lists and its windows say they are not available yet.
class IEventDetails {
public:
    virtual ~IEventDetails() = default;
    // The records are not owned and live as long as their lists.
    virtual std::vector<CVehicle*> GetVehicles() = 0;
    virtual std::vector<CVenue*> GetVenues() = 0;
    // The current record, or null.
    virtual CVehicle* GetCurrentVehicle() = 0;
    virtual CVenue* GetCurrentVenue() = 0;
    // Null makes none current.
    virtual void SetCurrentVehicle(CVehicle* vehicle) = 0;
    virtual void SetCurrentVenue(CVenue* venue) = 0;
    // The record's editor, run modally; true when it changed and stored it.
    virtual bool EditVehicle(QWidget* owner, CVehicle& vehicle) = 0;
    virtual bool EditVenue(QWidget* owner, CVenue& venue) = 0;
    // The details window for the parts in the mask (1 event, 2 venue,
    // 4 vehicle), run modally.
    virtual void ShowDetails(QWidget* owner, int detailsMask) = 0;
    // The venue's GPS point editor, run modally; true when the user confirms.
    virtual bool EditGpsCoordinates(QWidget* owner, std::int16_t circuitType, CVenue& venue) = 0;
};

IEventDetails& GetEventDetails();
// Installs details (not owned; null brings back the stand-in); returns the one replaced.
IEventDetails* SetEventDetails(IEventDetails* details);

// The current records of the details in use, or null.
CVenue* GetCurrentVenue();
CVehicle* GetCurrentVehicle();

// The texts of the stand-in's windows.
namespace event_details_texts {
inline constexpr const char* kNotAvailableCaption = "Event Details";
inline constexpr const char* kDetailsNotAvailable = "The event details window is not available yet.";
inline constexpr const char* kGpsEditorNotAvailable = "The GPS coordinate editor is not available yet.";
inline constexpr const char* kVehicleEditorNotAvailable = "The vehicle editor is not available yet.";
inline constexpr const char* kVenueEditorNotAvailable = "The venue editor is not available yet.";
} // namespace event_details_texts

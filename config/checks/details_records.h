#pragma once

#include <cstdint>
#include <optional>
#include <vector>

class CVehicle;

// The event details records as the configuration code reaches them: the
// current vehicle's and venue's data blocks that fill the logger's vehicle
// and venue blocks, every venue's block for the GPS points, and the vehicle
// of a logger. The program installs the details collections behind it;
// until then there are no records.
class IDetailsRecords {
public:
    virtual ~IDetailsRecords() = default;
    // The 4,096-byte data block of the current vehicle; none without one.
    virtual std::optional<std::vector<std::uint8_t>> GetCurrentVehicleData() const = 0;
    // The data block of the current venue; none without one.
    virtual std::optional<std::vector<std::uint8_t>> GetCurrentVenueData() const = 0;
    // The data blocks of every venue, in the order of the venue list.
    virtual std::vector<std::vector<std::uint8_t>> GetVenueDataList() const = 0;
    // The vehicle fitted with the logger of this serial number (not owned),
    // or null; 0 names none.
    virtual CVehicle* FindVehicleByDashSerial(std::uint32_t serial) const = 0;
    // The data blocks of every vehicle in list order, and the current event's.
    virtual std::vector<std::vector<std::uint8_t>> GetVehicleDataList() const = 0;
    virtual std::optional<std::vector<std::uint8_t>> GetCurrentEventData() const = 0;
};

IDetailsRecords& GetDetailsRecords();
// Installs records (not owned; null brings back none); returns the one replaced.
IDetailsRecords* SetDetailsRecords(IDetailsRecords* records);

#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// The data blocks of the current vehicle and venue of the event details
// lists, as the logger's vehicle and venue blocks are filled from them. The
// event details subsystem installs its own; until then the stand-in logs
// that the details are not available yet and gives none.
class IDetailsRecords {
public:
    virtual ~IDetailsRecords() = default;
    // The 4,096-byte data block of the current vehicle.
    virtual std::optional<std::vector<std::uint8_t>> GetCurrentVehicleData() const = 0;
    // The data block of the current venue.
    virtual std::optional<std::vector<std::uint8_t>> GetCurrentVenueData() const = 0;
    // The data blocks of every venue, in the order of the venue list; none
    // until the details lists are built in.
    virtual std::vector<std::vector<std::uint8_t>> GetVenueDataList() const { return {}; }
    // The data blocks of every vehicle, and the current event's; none until
    // the details lists are built in.
    virtual std::vector<std::vector<std::uint8_t>> GetVehicleDataList() const { return {}; }
    virtual std::optional<std::vector<std::uint8_t>> GetCurrentEventData() const { return std::nullopt; }
};

IDetailsRecords& GetDetailsRecords();
// Installs records (not owned; null brings back the stand-in); returns the one replaced.
IDetailsRecords* SetDetailsRecords(IDetailsRecords* records);

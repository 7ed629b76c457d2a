#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the telemetry code needs of later subsystems: the comms setup's
// device type lists and the event details (venue, vehicle, event). The
// device types come from the program-wide lists of comms_device_type_list.h
// unless another source is installed, and say when those are not filled yet;
// the event details are the details collections' (InstallDetailsServices).

class ITelemetryDeviceTypes {
public:
    virtual ~ITelemetryDeviceTypes() = default;
    // A serial device type that carries telemetry.
    virtual bool IsTelemetrySerialType(std::uint16_t type) const = 0;
    // A CAN device type that is an asynchronous serial expander.
    virtual bool IsAsyncExpanderCanType(std::uint16_t type) const = 0;
};

struct TelemetryVenueDetails {
    std::string Name;
    std::string Comment;
    std::int16_t Type = 0;
    std::uint32_t Length = 0;
    std::uint16_t BestLapLow = 0;  // tens of milliseconds
    std::uint16_t BestLapHigh = 0; // seconds
    std::int16_t LapsPerTank = 0;  // hundredths
};

struct TelemetryVehicleDetails {
    std::string Description;
    std::string Identification;
    std::string Number;
    std::string EngineId;
    std::string Driver;
    std::string Comment;
    std::int16_t Weight = 0;
    std::int16_t TankCapacity = 0; // tenths of a litre
    std::int16_t DriveType = 0;
    std::uint16_t DiffNumerator = 0;
    std::uint16_t DiffDenominator = 0;
    std::uint16_t GearNumerators[10] = {};
    std::uint16_t GearDenominators[10] = {};
    std::int16_t Track = 0;
    std::int16_t Wheelbase = 0;
};

struct TelemetryEventDetails {
    std::string Name;
    std::string Session;
    std::string ShortComment;
    std::string LongComment;
};

class ITelemetryEventDetails {
public:
    virtual ~ITelemetryEventDetails() = default;
    virtual std::optional<TelemetryVenueDetails> GetCurrentVenue() const = 0;
    virtual std::optional<TelemetryEventDetails> GetCurrentEvent() const = 0;
    // The vehicle of the logger with this serial number.
    virtual std::optional<TelemetryVehicleDetails> FindVehicleByDashSerial(std::uint16_t serial) const = 0;
};

// The ones in use. The device types are the program-wide lists unless others
// are installed (null brings those back); the event details with none
// installed raise EMissingWiring. Setting returns the one replaced.
ITelemetryDeviceTypes& GetTelemetryDeviceTypes();
ITelemetryDeviceTypes* SetTelemetryDeviceTypes(ITelemetryDeviceTypes* types);
ITelemetryEventDetails& GetTelemetryEventDetails();
ITelemetryEventDetails* SetTelemetryEventDetails(ITelemetryEventDetails* details);

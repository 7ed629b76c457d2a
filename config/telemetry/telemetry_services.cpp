#include "config/telemetry/telemetry_services.h"

#include "config/comms_device_type_list.h"

namespace {

// The program-wide device type lists, loaded at start, the same ones the
// configuration tree asks.
class CProgramDeviceTypes : public ITelemetryDeviceTypes {
public:
    bool IsTelemetrySerialType(std::uint16_t type) const override
    {
        return GetAsyncDeviceTypeList().IsTelemetry(static_cast<std::int16_t>(type));
    }
    bool IsAsyncExpanderCanType(std::uint16_t type) const override
    {
        return GetCanDeviceTypeList().IsAsyncExpander(static_cast<std::int16_t>(type));
    }
};

// No venue, vehicle or event, as before the program installs the details
// collections: the description carries the device entries only.
class CNoEventDetails : public ITelemetryEventDetails {
public:
    std::optional<TelemetryVenueDetails> GetCurrentVenue() const override { return std::nullopt; }
    std::optional<TelemetryEventDetails> GetCurrentEvent() const override { return std::nullopt; }
    std::optional<TelemetryVehicleDetails> FindVehicleByDashSerial(std::uint16_t) const override
    {
        return std::nullopt;
    }
};

CProgramDeviceTypes g_programDeviceTypes;
CNoEventDetails g_noEventDetails;
ITelemetryDeviceTypes* g_deviceTypes = nullptr;
ITelemetryEventDetails* g_eventDetails = nullptr;

} // namespace

ITelemetryDeviceTypes& GetTelemetryDeviceTypes()
{
    return g_deviceTypes != nullptr ? *g_deviceTypes : g_programDeviceTypes;
}

ITelemetryDeviceTypes* SetTelemetryDeviceTypes(ITelemetryDeviceTypes* types)
{
    ITelemetryDeviceTypes* previous = g_deviceTypes;
    g_deviceTypes = types;
    return previous;
}

ITelemetryEventDetails& GetTelemetryEventDetails()
{
    return g_eventDetails != nullptr ? *g_eventDetails : g_noEventDetails;
}

ITelemetryEventDetails* SetTelemetryEventDetails(ITelemetryEventDetails* details)
{
    ITelemetryEventDetails* previous = g_eventDetails;
    g_eventDetails = details;
    return previous;
}

/*
 * Holds the program-wide sources of device types and event details for the telemetry code. Device
 * types have a built-in fallback, whereas event details must be installed before they are asked
 * for.
 */
#include "config/telemetry/telemetry_services.h"

#include "config/comms_device_type_list.h"
#include "foundation/missing_wiring.h"

namespace {

// The program-wide device type lists, loaded at start, the same ones the
// configuration tree asks.
class CProgramDeviceTypes : public ITelemetryDeviceTypes {
public:
    // The cast keeps the 16 bits and only changes the sign, as the list is asked with signed
    // types.
    bool IsTelemetrySerialType(std::uint16_t type) const override
    {
        return GetAsyncDeviceTypeList().IsTelemetry(static_cast<std::int16_t>(type));
    }
    bool IsAsyncExpanderCanType(std::uint16_t type) const override
    {
        return GetCanDeviceTypeList().IsAsyncExpander(static_cast<std::int16_t>(type));
    }
};

CProgramDeviceTypes g_programDeviceTypes;
// Null selects the built-in lists. Installed objects are not owned and must outlive their use.
ITelemetryDeviceTypes* g_deviceTypes = nullptr;
ITelemetryEventDetails* g_eventDetails = nullptr;

} // namespace

ITelemetryDeviceTypes& GetTelemetryDeviceTypes()
{
    return g_deviceTypes != nullptr ? *g_deviceTypes : g_programDeviceTypes;
}

// The result may be null; passing it back later restores the earlier state.
ITelemetryDeviceTypes* SetTelemetryDeviceTypes(ITelemetryDeviceTypes* types)
{
    ITelemetryDeviceTypes* previous = g_deviceTypes;
    g_deviceTypes = types;
    return previous;
}

ITelemetryEventDetails& GetTelemetryEventDetails()
{
    if (g_eventDetails == nullptr)
        throw EMissingWiring("SetTelemetryEventDetails");
    return *g_eventDetails;
}

ITelemetryEventDetails* SetTelemetryEventDetails(ITelemetryEventDetails* details)
{
    ITelemetryEventDetails* previous = g_eventDetails;
    g_eventDetails = details;
    return previous;
}

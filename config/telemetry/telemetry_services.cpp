#include "config/telemetry/telemetry_services.h"

#include "platform/exception.h"

#include <QtGlobal>

namespace {

// Without the comms setup no device type is known, so a link cannot be found.
class CDeviceTypesNotAvailable : public ITelemetryDeviceTypes {
public:
    bool IsTelemetrySerialType(std::uint16_t) const override { NotAvailable(); }
    bool IsAsyncExpanderCanType(std::uint16_t) const override { NotAvailable(); }

private:
    [[noreturn]] static void NotAvailable()
    {
        throw Exception("The comms device type lists are not available yet.");
    }
};

// Without the event details subsystem there is no venue, vehicle or event to
// describe; the description carries the device entries only, and the log
// says why.
class CEventDetailsNotAvailable : public ITelemetryEventDetails {
public:
    std::optional<TelemetryVenueDetails> GetCurrentVenue() const override
    {
        NotAvailable();
        return std::nullopt;
    }
    std::optional<TelemetryEventDetails> GetCurrentEvent() const override
    {
        NotAvailable();
        return std::nullopt;
    }
    std::optional<TelemetryVehicleDetails> FindVehicleByDashSerial(std::uint16_t) const override
    {
        NotAvailable();
        return std::nullopt;
    }

private:
    static void NotAvailable()
    {
        qWarning("Event details (venue, vehicle, event) are not available yet; the telemetry description "
                 "is written without them.");
    }
};

CDeviceTypesNotAvailable g_noDeviceTypes;
CEventDetailsNotAvailable g_noEventDetails;
ITelemetryDeviceTypes* g_deviceTypes = nullptr;
ITelemetryEventDetails* g_eventDetails = nullptr;

} // namespace

ITelemetryDeviceTypes& GetTelemetryDeviceTypes()
{
    return g_deviceTypes != nullptr ? *g_deviceTypes : g_noDeviceTypes;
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

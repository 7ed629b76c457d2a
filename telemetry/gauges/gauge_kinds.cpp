#include "telemetry/gauges/gauge_kinds.h"

#include "telemetry/gauges/telemetry_gauge.h"

#include <map>

namespace {

// Built on first use, so that registrations from other files' static
// initialisers find it whatever their order.
std::map<int, GaugeCreator>& GaugeKinds()
{
    static std::map<int, GaugeCreator> kinds;
    return kinds;
}

std::map<int, InputGaugeCreator>& InputGaugeKinds()
{
    static std::map<int, InputGaugeCreator> kinds;
    return kinds;
}

} // namespace

bool RegisterGaugeKind(int tag, GaugeCreator creator)
{
    GaugeKinds()[tag] = std::move(creator);
    return true;
}

bool RegisterInputGaugeKind(int tag, InputGaugeCreator creator)
{
    InputGaugeKinds()[tag] = std::move(creator);
    return true;
}

std::unique_ptr<TTelemetryGauge> CreateGaugeByTag(int tag, QWidget* owner, TelemetrySlotIds** slotTableRef)
{
    const auto kind = GaugeKinds().find(tag);
    if (kind == GaugeKinds().end())
        return nullptr;
    std::unique_ptr<TTelemetryGauge> gauge = kind->second(owner, slotTableRef);
    if (gauge)
        gauge->Tag = tag;
    return gauge;
}

std::unique_ptr<TTelemetryGauge> CreateInputGaugeByTag(int tag, QWidget* owner, RemoteController* controller,
                                                       TelemetrySlotIds** slotTableRef)
{
    const auto kind = InputGaugeKinds().find(tag);
    if (kind == InputGaugeKinds().end())
        return nullptr;
    std::unique_ptr<TTelemetryGauge> gauge = kind->second(owner, controller, slotTableRef);
    if (gauge)
        gauge->Tag = tag;
    return gauge;
}

/*
 * Keeps the process-wide tables that map a kind tag to its maker, its new-gauge defaults and its
 * upgrader. The Register functions fill them, and the lookup and Create functions read them by
 * tag. Ordinary and input kinds have separate maker tables because their makers take different
 * arguments, but they share one defaults table. No locking is done, so registration must not run
 * alongside lookups on another thread.
 */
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

std::map<int, NewGaugeDefaults>& KindDefaults()
{
    static std::map<int, NewGaugeDefaults> defaults;
    return defaults;
}

std::map<int, GaugeUpgrader>& Upgrades()
{
    static std::map<int, GaugeUpgrader> upgrades;
    return upgrades;
}

} // namespace

bool RegisterGaugeKind(int tag, GaugeCreator creator, NewGaugeDefaults defaults)
{
    GaugeKinds()[tag] = std::move(creator);
    // The entry is written even when the defaults are empty, so registering a tag again without
    // defaults clears the earlier ones. An input kind registered with the same tag would overwrite
    // them too.
    KindDefaults()[tag] = std::move(defaults);
    return true;
}

bool RegisterInputGaugeKind(int tag, InputGaugeCreator creator, NewGaugeDefaults defaults)
{
    InputGaugeKinds()[tag] = std::move(creator);
    KindDefaults()[tag] = std::move(defaults);
    return true;
}

bool RegisterGaugeUpgrade(int oldTag, GaugeUpgrader upgrader)
{
    Upgrades()[oldTag] = std::move(upgrader);
    return true;
}

GaugeUpgrader UpgradeByAssign(int newTag)
{
    // The tag is captured by value because the function outlives this call. The input parent and
    // the controller are ignored, so only kinds from the ordinary table can be made this way.
    return [newTag](TTelemetryGauge& old, QWidget*, QWidget* owner, RemoteController*,
                    std::shared_ptr<const TelemetrySlotIds> slotIds) -> std::unique_ptr<TTelemetryGauge> {
        std::unique_ptr<TTelemetryGauge> newer = CreateGaugeByTag(newTag, owner, slotIds);
        // With no maker for the new tag the result is null and the old gauge has not been touched.
        if (newer) {
            newer->AssignGauge(&old);
            // Set again after the copy, so that the gauge ends with the new tag whatever
            // AssignGauge does to it.
            newer->Tag = newTag;
        }
        return newer;
    };
}

bool HasGaugeKind(int tag)
{
    return GaugeKinds().count(tag) != 0;
}

bool HasInputGaugeKind(int tag)
{
    return InputGaugeKinds().count(tag) != 0;
}

NewGaugeDefaults NewGaugeDefaultsOf(int tag)
{
    const auto found = KindDefaults().find(tag);
    // An empty function throws when called, so callers must test the result first.
    return found == KindDefaults().end() ? NewGaugeDefaults() : found->second;
}

GaugeUpgrader GaugeUpgraderOf(int tag)
{
    const auto found = Upgrades().find(tag);
    return found == Upgrades().end() ? GaugeUpgrader() : found->second;
}

std::unique_ptr<TTelemetryGauge> CreateGaugeByTag(int tag, QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds)
{
    const auto kind = GaugeKinds().find(tag);
    if (kind == GaugeKinds().end())
        return nullptr;
    std::unique_ptr<TTelemetryGauge> gauge = kind->second(owner, slotIds);
    // A maker may itself return none, so the pointer is tested before the tag is written.
    if (gauge)
        gauge->Tag = tag;
    return gauge;
}

std::unique_ptr<TTelemetryGauge> CreateInputGaugeByTag(int tag, QWidget* owner, RemoteController* controller,
                                                       std::shared_ptr<const TelemetrySlotIds> slotIds)
{
    const auto kind = InputGaugeKinds().find(tag);
    // A tag registered only as an ordinary kind is not found here.
    if (kind == InputGaugeKinds().end())
        return nullptr;
    std::unique_ptr<TTelemetryGauge> gauge = kind->second(owner, controller, slotIds);
    if (gauge)
        gauge->Tag = tag;
    return gauge;
}

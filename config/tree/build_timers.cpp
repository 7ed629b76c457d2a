#include "config/tree/build_item_system.h"
#include "config/tree/calc_item_sections.h"

// Timers: "Timers" with one system per timer, its output "Count" and the
// channels its start and stop conditions read.
template <class Dev>
void CDeviceConfigTree<Dev>::BuildTimerSystems(System* parent, const CTreeImageView& block)
{
    using namespace calc_sections;
    if (!block)
        return;
    constexpr std::int32_t kConditions = 4;
    const std::int64_t count = tree_items::ExaminedCount(Dev::GetTimerCount(), kTimerRoom);
    System* timers = CreateSystem("Timers", 42, parent);
    for (std::int64_t i = 0; i < count; ++i) {
        const CTreeImageView timer = block.Record(0, kTimerBytes, i, count);
        System* system = tree_items::CreateItemSystem(*this, timer, 0, i + 1, 43, timers);
        AddOutputField(system, timer, 0, "Count");
        AddConditionInputs(system, timer.Area(4, kConditions * kComparisonBytes), kConditions, "Start");
        AddConditionInputs(system, timer.Area(118, kConditions * kComparisonBytes), kConditions, "Stop");
        FinishSystem(system);
    }
    FinishSystem(timers);
}

template void CDeviceConfigTree<Dev_WFT>::BuildTimerSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_RQV3>::BuildTimerSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_NQV3>::BuildTimerSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_HQV3>::BuildTimerSystems(System*, const CTreeImageView&);

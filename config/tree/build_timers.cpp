/*
 * Builds the "Timers" system with one child per examined timer record. The device kind supplies
 * the count, the shared item helper creates, names and finishes each child, and the lambda only
 * registers channels.
 */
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
    // The count is held between 0 and the room of the layout, so a device kind with more timers
    // than that cannot make the walk run past the records.
    const std::int64_t count = tree_items::ExaminedCount(Dev::GetTimerCount(), kTimerRoom);
    System* timers = CreateSystem("Timers", 42, parent);
    tree_items::AddItemSystems(*this, timers, block, 0, kTimerBytes, count, 0, 43,
                               [this](System* timer, const CTreeImageView& record) {
                                   AddOutputField(timer, record, 0, "Count");
                                   AddConditionInputs(timer, record.Area(4, kConditions * kComparisonBytes),
                                                      kConditions, "Start");
                                   // The stop list starts at 118, which leaves 114 bytes after
                                   // offset 4 for the four start conditions.
                                   AddConditionInputs(timer, record.Area(118, kConditions * kComparisonBytes),
                                                      kConditions, "Stop");
                               });
    FinishSystem(timers);
}

template void CDeviceConfigTree<Dev_WFT>::BuildTimerSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_RQV3>::BuildTimerSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_NQV3>::BuildTimerSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_HQV3>::BuildTimerSystems(System*, const CTreeImageView&);

#include "config/tree/build_item_system.h"
#include "config/tree/calc_item_sections.h"

// User conditions: one system per condition with its output "Condition
// result" and the channels of its six comparisons.
template <class Dev>
void CDeviceConfigTree<Dev>::BuildUserConditionSystems(System* parent, const CTreeImageView& block)
{
    using namespace calc_sections;
    if (!block)
        return;
    constexpr std::int32_t kConditions = 6;
    const std::int64_t count = tree_items::ExaminedCount(Dev::GetUserConditionCount(), kUserConditionRoom);
    System* conditions = CreateSystem(GetUserConditionsName(), 48, parent);
    for (std::int64_t i = 0; i < count; ++i) {
        const CTreeImageView item = block.Record(0, kUserConditionBytes, i, count);
        System* system = tree_items::CreateItemSystem(*this, item, 226, i + 1, 49, conditions);
        AddOutputField(system, item, 226, "Condition result");
        AddConditionInputs(system, item.Area(0, kConditions * kComparisonBytes), kConditions, "");
        FinishSystem(system);
    }
    FinishSystem(conditions);
}

// Channel maths: one system per item with the channels of its four
// comparisons, its condition result and output, and its two inputs.
template <class Dev>
void CDeviceConfigTree<Dev>::BuildChannelMathsSystems(System* parent, const CTreeImageView& block)
{
    using namespace calc_sections;
    if (!block)
        return;
    constexpr std::int32_t kConditions = 4;
    const std::int64_t count = tree_items::ExaminedCount(Dev::GetChannelMathsRecordCount(), kChannelMathsRoom);
    System* maths = CreateSystem("Channel Maths", 50, parent);
    for (std::int64_t i = 0; i < count; ++i) {
        const CTreeImageView item = block.Record(0, kChannelMathsItemBytes, i, count);
        System* system = tree_items::CreateItemSystem(*this, item, 126, i + 1, 51, maths);
        AddConditionInputs(system, item.Area(0, kConditions * kComparisonBytes), kConditions, "");
        AddOutputField(system, item, 114, "Condition result");
        AddOutputField(system, item, 126, "Output");
        AddInputField(system, item, 118, "Input 1");
        AddInputField(system, item, 122, "Input 2");
        FinishSystem(system);
    }
    FinishSystem(maths);
}

template void CDeviceConfigTree<Dev_WFT>::BuildUserConditionSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_RQV3>::BuildUserConditionSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_NQV3>::BuildUserConditionSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_HQV3>::BuildUserConditionSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_WFT>::BuildChannelMathsSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_RQV3>::BuildChannelMathsSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_NQV3>::BuildChannelMathsSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_HQV3>::BuildChannelMathsSystems(System*, const CTreeImageView&);

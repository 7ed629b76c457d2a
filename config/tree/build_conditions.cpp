/*
 * Builds the tree systems for user conditions and channel maths, two record arrays that are walked
 * the same way. Each builder works out how many records to examine, creates a group and passes
 * AddItemSystems a callback that adds the channels of one record. The callbacks read at offsets
 * relative to their record, with the comparisons at its start. The group is finished only after
 * its items have been added.
 */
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
    // The count comes from the device kind and the room from the stored layout; ExaminedCount gets
    // both, so a kind can use fewer records than the layout holds.
    const std::int64_t count = tree_items::ExaminedCount(Dev::GetUserConditionCount(), kUserConditionRoom);
    System* conditions = CreateSystem(GetUserConditionsName(), 48, parent);
    // The 226 passed here is also the offset at which the callback reads the condition result. If
    // the record layout changes, both have to be looked at.
    tree_items::AddItemSystems(*this, conditions, block, 0, kUserConditionBytes, count, 226, 49,
                               [this](System* condition, const CTreeImageView& record) {
                                   // The same constant sizes the area and gives the number of
                                   // comparisons, so the two cannot drift apart.
                                   constexpr std::int32_t kConditions = 6;
                                   AddOutputField(condition, record, 226, "Condition result");
                                   AddConditionInputs(condition, record.Area(0, kConditions * kComparisonBytes),
                                                      kConditions, "");
                               });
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
    const std::int64_t count = tree_items::ExaminedCount(Dev::GetChannelMathsRecordCount(), kChannelMathsRoom);
    System* maths = CreateSystem("Channel Maths", 50, parent);
    // Here the offset passed along is 126, the item's "Output", and not the condition result at
    // 114.
    tree_items::AddItemSystems(*this, maths, block, 0, kChannelMathsItemBytes, count, 126, 51,
                               [this](System* item, const CTreeImageView& record) {
                                   constexpr std::int32_t kConditions = 4;
                                   AddConditionInputs(item, record.Area(0, kConditions * kComparisonBytes),
                                                      kConditions, "");
                                   AddOutputField(item, record, 114, "Condition result");
                                   AddOutputField(item, record, 126, "Output");
                                   AddInputField(item, record, 118, "Input 1");
                                   AddInputField(item, record, 122, "Input 2");
                               });
    FinishSystem(maths);
}

// The template bodies are visible only in this source file, so each device kind needs its own
// instantiation line for both builders; without it, callers elsewhere would fail to link.
template void CDeviceConfigTree<Dev_WFT>::BuildUserConditionSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_RQV3>::BuildUserConditionSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_NQV3>::BuildUserConditionSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_HQV3>::BuildUserConditionSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_WFT>::BuildChannelMathsSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_RQV3>::BuildChannelMathsSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_NQV3>::BuildChannelMathsSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_HQV3>::BuildChannelMathsSystems(System*, const CTreeImageView&);

#include "config/tree/build_item_system.h"
#include "config/tree/calc_item_sections.h"

#include "foundation/string_utils.h"

#include <array>

namespace {

// The output role of a min/max or tell-tale item: its statistic in lower
// case. Setup windows write only the three known modes; any other word names
// the mode by its number instead of reading past the table.
std::string StatisticRole(std::int16_t mode)
{
    static constexpr std::array<const char*, 3> kModes = {"Min", "Max", "Average"};
    if (mode < 0 || static_cast<std::size_t>(mode) >= kModes.size())
        return "mode " + std::to_string(mode);
    return LowerCaseString(kModes[static_cast<std::size_t>(mode)]);
}

} // namespace

// Min/max channels (with the speed minimum and maximum on "Min/Max" itself)
// and tell-tales: one system per item with its statistic output, its input
// and the channels of its four conditions.
template <class Dev>
void CDeviceConfigTree<Dev>::BuildMinMaxSystems(System* parent, const CTreeImageView& block)
{
    using namespace calc_sections;
    if (!block)
        return;
    const auto addItemFields = [this](System* item, const CTreeImageView& record) {
        constexpr std::int32_t kConditions = 4;
        AddOutputField(item, record, 4, StatisticRole(record.Int16(8)));
        AddInputField(item, record, 0, "input");
        AddConditionInputs(item, record.Area(12, kConditions * kComparisonBytes), kConditions, "");
    };

    System* minMax = CreateSystem("Min/Max", 44, parent);
    tree_items::AddItemSystems(*this, minMax, block, 0, kMinMaxRecordBytes, kMinMaxRoom, 4, 45, addItemFields);
    AddOutputField(minMax, block, kSpeedMinimumOffset, "Minimum speed");
    AddOutputField(minMax, block, kSpeedMaximumOffset, "Maimum speed");
    AddInputField(minMax, block, kSpeedInputOffset, "Input speed");
    FinishSystem(minMax);

    System* tellTales = CreateSystem("Tell-tales", 46, parent);
    tree_items::AddItemSystems(*this, tellTales, block, kTellTalesOffset, kTellTaleRecordBytes, kTellTaleRoom, 4,
                               47, addItemFields);
    FinishSystem(tellTales);
}

template void CDeviceConfigTree<Dev_WFT>::BuildMinMaxSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_RQV3>::BuildMinMaxSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_NQV3>::BuildMinMaxSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_HQV3>::BuildMinMaxSystems(System*, const CTreeImageView&);

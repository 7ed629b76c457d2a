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
    constexpr std::int32_t kConditions = 4;
    const auto buildItem = [this](System* group, const CTreeImageView& item, std::int64_t number,
                                  std::int32_t type) {
        System* system = tree_items::CreateItemSystem(*this, item, 4, number, type, group);
        AddOutputField(system, item, 4, StatisticRole(item.Int16(8)));
        AddInputField(system, item, 0, "input");
        AddConditionInputs(system, item.Area(12, kConditions * kComparisonBytes), kConditions, "");
        FinishSystem(system);
    };

    System* minMax = CreateSystem("Min/Max", 44, parent);
    for (std::int64_t i = 0; i < kMinMaxRoom; ++i)
        buildItem(minMax, block.Record(0, kMinMaxRecordBytes, i, kMinMaxRoom), i + 1, 45);
    AddOutputField(minMax, block, kSpeedMinimumOffset, "Minimum speed");
    AddOutputField(minMax, block, kSpeedMaximumOffset, "Maimum speed");
    AddInputField(minMax, block, kSpeedInputOffset, "Input speed");
    FinishSystem(minMax);

    System* tellTales = CreateSystem("Tell-tales", 46, parent);
    for (std::int64_t i = 0; i < kTellTaleRoom; ++i)
        buildItem(tellTales, block.Record(kTellTalesOffset, kTellTaleRecordBytes, i, kTellTaleRoom), i + 1, 47);
    FinishSystem(tellTales);
}

template void CDeviceConfigTree<Dev_WFT>::BuildMinMaxSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_RQV3>::BuildMinMaxSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_NQV3>::BuildMinMaxSystems(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_HQV3>::BuildMinMaxSystems(System*, const CTreeImageView&);

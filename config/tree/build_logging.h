/*
 * Builds the "Logging" branch: status outputs and start/stop conditions on the top system, then
 * "Normal", "Fastest" and two burst systems below it. Offsets into the block come from the
 * constants and the status table, so a layout change is made there. Each system is given the
 * logging flag just before it is finished, and the top one is finished after its children. The
 * normal list also marks channel nodes, which belong to the tree and not to one system.
 */
#pragma once

#include "config/document/config_tables.h"
#include "config/tree/device_config_tree.h"

#include <cstdint>
#include <string>

namespace logging_layout {

constexpr std::int64_t kStartConditions = 0;
constexpr std::int64_t kStopConditions = 170;
constexpr std::int32_t kStartStopConditionCount = 6;
constexpr std::int64_t kNormalList = 340;
// Slot n starts at 340 + (n - 1) * 18, so slot 1000 covers bytes 18322 to 18339 and ends before
// the burst conditions at 19394.
constexpr std::int64_t kNormalSlots = 1000;
constexpr std::int64_t kLogInfoBytes = 18;
constexpr std::int64_t kLogInfoRate = 4;
constexpr std::int64_t kLogInfoLoggedWord = 8;
constexpr std::int64_t kBurst1Conditions = 19394;
constexpr std::int64_t kBurst2Conditions = 19666;
constexpr std::int32_t kBurstConditionCount = 4;

// One output of the block: its byte offset, the role it registers under and its channel flags.
struct StatusField {
    std::int64_t offset;
    const char* role;
    std::int32_t flags;
};

// Logging status outputs in the order they are registered.
inline constexpr StatusField kStatusFields[] = {
    {19828, "Time remaining", 0}, {19832, "Data available", 0}, {19836, "Unloading", 0},
    {19840, "Running", 0},        {19852, "Busy", 0},           {19844, "CPU usage", 0},
    {19856, "Uptime", tree_flags::kChannel32Bit}, {19886, "USB Busy", 0},
};

// The first form of a logging rate's name; setup windows store only rate
// indices 0 to 15, any other is named by its number.
inline std::string LogRateText(std::int16_t rate)
{
    // The negative test has to precede the cast: -1 as size_t would be a huge index. Here it gives
    // "rate -1".
    if (rate < 0 || rate >= kLogRateCount)
        return "rate " + std::to_string(rate);
    return LOG_RATE_NAMES[static_cast<std::size_t>(rate)][0];
}

} // namespace logging_layout

template <class Dev>
void CDeviceConfigTree<Dev>::BuildLoggingSystems(System* parent, const CTreeImageView& block)
{
    using namespace logging_layout;
    if (!block)
        return;
    System* logging = CreateSystem("Logging", 55, parent);
    // Registration follows the table, not the offsets: "Busy" at 19852 comes before "CPU usage" at
    // 19844.
    for (const StatusField& status : kStatusFields)
        AddOutputField(logging, block, status.offset, status.role, status.flags);
    // Both lists have six comparisons; they must fit in the 170 bytes between the two list offsets
    // or the areas overlap.
    const std::int64_t startStopBytes = std::int64_t{kStartStopConditionCount} * kComparisonBytes;
    AddConditionInputs(logging, block.Area(kStartConditions, startStopBytes), kStartStopConditionCount, "Start");
    AddConditionInputs(logging, block.Area(kStopConditions, startStopBytes), kStartStopConditionCount, "Stop");

    System* normal = CreateSystem("Normal", 56, logging);
    for (std::int64_t n = 1; n <= kNormalSlots; ++n) {
        const CTreeImageView slot = block.Record(kNormalList, kLogInfoBytes, n - 1, kNormalSlots);
        // Unset slots are skipped but still counted, so a channel in slot 3 is "item 3" even if
        // slots 1 and 2 are unset.
        if (!slot.IsChannelSet(0))
            continue;
        Channel* node = GetChannel(slot.Chanx(0));
        normal->AddInput(node, "item " + std::to_string(n) + ", " + LogRateText(slot.Int16(kLogInfoRate)));
        // The flag goes on the channel node itself; a zero word leaves that node's flags as they
        // are.
        if (slot.Int16(kLogInfoLoggedWord) != 0)
            node->SetFlags(tree_flags::kChannelLogged);
    }
    normal->SetFlags(tree_flags::kSystemLogging);
    FinishSystem(normal);

    // No list of the fastest lap is listed: the system always goes again.
    System* fastest = CreateSystem("Fastest", 57, logging);
    fastest->SetFlags(tree_flags::kSystemLogging);
    FinishSystem(fastest);

    const std::int64_t burstBytes = std::int64_t{kBurstConditionCount} * kComparisonBytes;
    System* burst1 = CreateSystem("Burst 1", 58, logging);
    System* burst2 = CreateSystem("Burst 2", 59, logging);
    AddConditionInputs(burst1, block.Area(kBurst1Conditions, burstBytes), kBurstConditionCount, "Burst");
    AddConditionInputs(burst2, block.Area(kBurst2Conditions, burstBytes), kBurstConditionCount, "Burst");
    burst1->SetFlags(tree_flags::kSystemLogging);
    FinishSystem(burst1);
    burst2->SetFlags(tree_flags::kSystemLogging);
    FinishSystem(burst2);
    logging->SetFlags(tree_flags::kSystemLogging);
    FinishSystem(logging);
}

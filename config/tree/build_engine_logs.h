/*
 * Builds the engine log and diagnostic log branches, each from its own settings block. Both cut
 * condition records from the front of the block and read the RPM and engine hours channels from
 * behind them. Engine logs vary in number with the device kind and have one channel pair each;
 * diagnostic logs are fixed in number and share a pair, which therefore hangs on the group.
 */
#pragma once

#include "config/tree/device_config_tree.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace engine_log_layout {

// Engine logs: room for four records; the device kind uses its own count.
constexpr std::int64_t kEngineLogRoom = 4;
constexpr std::int64_t kEngineLogBytes = 174;
constexpr std::int32_t kEngineLogConditions = 6;
// Four 4-byte channels fill 698 to 713, directly before the hours at 714. A fifth log's RPM would
// fall on the first log's hours.
constexpr std::int64_t kEngineLogRpm = 698;
constexpr std::int64_t kEngineLogHours = 714;

// Diagnostic logs: sixteen slots and one RPM and engine hours pair for all.
constexpr std::int64_t kDiagnosticLogCount = 16;
constexpr std::int64_t kDiagnosticLogBytes = 92;
constexpr std::int32_t kDiagnosticLogConditions = 3;
constexpr std::int64_t kDiagnosticRpm = 1474;
constexpr std::int64_t kDiagnosticHours = 1478;

} // namespace engine_log_layout

template <class Dev>
void CDeviceConfigTree<Dev>::BuildEngineLogSystems(System* parent, const CTreeImageView& block)
{
    using namespace engine_log_layout;
    if (!block)
        return;
    // A kind that reports more than four logs gets four; zero or less leaves an empty group.
    const std::int64_t count = std::clamp<std::int64_t>(Dev::GetEngineLogCount(), 0, kEngineLogRoom);
    System* group = CreateSystem("Engine Logs", 72, parent);
    for (std::int64_t n = 1; n <= count; ++n) {
        System* log = CreateSystem("Engine Log " + std::to_string(n), 73, group);
        // Logs are numbered from 1 but stored from 0: log 3 has its RPM at 698 + 8 = 706 and its
        // hours at 714 + 8 = 722.
        AddInputField(log, block, kEngineLogRpm + 4 * (n - 1), "Input RPM");
        AddOutputField(log, block, kEngineLogHours + 4 * (n - 1), "Engine hours output channel",
                       tree_flags::kChannel32Bit);
        System* conditions = CreateNumberedSystem("Log ", 74, static_cast<std::int32_t>(n), log);
        // The array length given here is the stored room, not the kind's own count, because the
        // layout is the same for all kinds.
        const CTreeImageView record = block.Record(0, kEngineLogBytes, n - 1, kEngineLogRoom);
        AddConditionInputs(conditions, record.Area(0, kEngineLogConditions * kComparisonBytes), kEngineLogConditions,
                           "");
        FinishSystem(conditions);
        FinishSystem(log);
    }
    FinishSystem(group);
}

template <class Dev>
void CDeviceConfigTree<Dev>::BuildDiagnosticLogSystems(System* parent, const CTreeImageView& block)
{
    using namespace engine_log_layout;
    if (!block)
        return;
    System* group = CreateSystem("Diagnostic Logs", 77, parent);
    AddInputField(group, block, kDiagnosticRpm, "Input RPM");
    AddOutputField(group, block, kDiagnosticHours, "Engine hours output channel", tree_flags::kChannel32Bit);
    for (std::int64_t n = 1; n <= kDiagnosticLogCount; ++n) {
        System* log = CreateSystem("Diagnostic Log " + std::to_string(n), 78, group);
        const CTreeImageView record = block.Record(0, kDiagnosticLogBytes, n - 1, kDiagnosticLogCount);
        AddConditionInputs(log, record.Area(0, kDiagnosticLogConditions * kComparisonBytes),
                           kDiagnosticLogConditions, "");
        FinishSystem(log);
    }
    FinishSystem(group);
}

/*
 * Lists the shift light modules of a block as a three-level tree: the group, its modules, and the
 * patterns of each module. A stored count decides how many modules appear, up to the listing
 * limit, while every listed module gets all its patterns. Systems are finished from the inside
 * out.
 */
#pragma once

#include "config/tree/device_config_tree.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace shift_light_module_layout {

constexpr std::int64_t kModuleCountOffset = 0;
constexpr std::int64_t kModuleRecords = 4;
constexpr std::int64_t kModuleRoom = 4;
constexpr std::int64_t kModuleBytes = 1068;
// The tree lists the first two module slots only.
constexpr std::int64_t kListedModules = 2;
constexpr std::int64_t kBrightness = 0;
constexpr std::int64_t kCurrentPattern = 4;
constexpr std::int64_t kPatterns = 8;
constexpr std::int64_t kPatternCount = 32;
constexpr std::int64_t kPatternBytes = 32;

} // namespace shift_light_module_layout

template <class Dev>
void CDeviceConfigTree<Dev>::BuildShiftLightModuleSystems(System* parent, const CTreeImageView& block)
{
    using namespace shift_light_module_layout;
    if (!block)
        return;
    // Read as unsigned, so a stored 0xFFFF is 65535 and gives two modules, not a negative count.
    const std::uint16_t stored = static_cast<std::uint16_t>(block.Int16(kModuleCountOffset));
    const std::int64_t count = std::min<std::int64_t>(stored, kListedModules);
    System* group = CreateSystem("Shift Light Modules", 81, parent);
    for (std::int64_t m = 1; m <= count; ++m) {
        // The room passed is the layout's four records, not the two listed; module 2 starts at 4 +
        // 1068 = 1072.
        const CTreeImageView module = block.Record(kModuleRecords, kModuleBytes, m - 1, kModuleRoom);
        System* system = CreateSystem("Shift Light Module " + std::to_string(m), 82, group);
        AddInputField(system, module, kBrightness, "Brightness");
        AddOutputField(system, module, kCurrentPattern, "Current Pattern");
        for (std::int64_t p = 1; p <= kPatternCount; ++p) {
            System* pattern = CreateSystem("Pattern " + std::to_string(p), 83, system);
            // Pattern 32 starts at 8 + 31 * 32 = 1000 and ends at 1032, inside the 1068-byte
            // module.
            AddInputField(pattern, module.Record(kPatterns, kPatternBytes, p - 1, kPatternCount), 0, "Input");
            FinishSystem(pattern);
        }
        FinishSystem(system);
    }
    FinishSystem(group);
}

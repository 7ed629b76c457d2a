/*
 * Builds the shift light system with its RPM and gear inputs, and "Up" and "Down" systems below it
 * for the outputs. All three read the same block at offsets from its start, not from records of
 * their own. The outer system is finished only after both children.
 */
#pragma once

#include "config/tree/device_config_tree.h"

#include <cstdint>
#include <string>

namespace shift_light_layout {

constexpr std::int64_t kRpm = 0;
constexpr std::int64_t kGear = 8;
constexpr std::int64_t kUpshiftRpm = 12;
constexpr std::int64_t kUpshiftLights = 16;
// Room for eight upshift lights, though the setup edits the first four.
constexpr std::int32_t kUpshiftLightCount = 8;
constexpr std::int64_t kDownshiftRpm = 248;
constexpr std::int64_t kDownshiftLight = 252;

} // namespace shift_light_layout

template <class Dev>
void CDeviceConfigTree<Dev>::BuildShiftLightSystems(System* parent, const CTreeImageView& block)
{
    using namespace shift_light_layout;
    if (!block)
        return;
    System* lights = CreateSystem(GetShiftLightsName(), 67, parent);
    AddInputField(lights, block, kRpm, "Input RPM");
    AddInputField(lights, block, kGear, "Gear");

    System* up = CreateSystem("Up", 68, lights);
    AddOutputField(up, block, kUpshiftRpm, "Upshift RPM");
    // Light k is at 16 + 4 * (k - 1), so light 8 is at 44.
    for (std::int32_t k = 1; k <= kUpshiftLightCount; ++k)
        AddOutputField(up, block, kUpshiftLights + 4 * (k - 1), "Upshift light " + std::to_string(k));
    FinishSystem(up);

    System* down = CreateSystem("Down", 69, lights);
    AddOutputField(down, block, kDownshiftRpm, "Downshift RPM");
    AddOutputField(down, block, kDownshiftLight, "Downshift light");
    FinishSystem(down);
    FinishSystem(lights);
}

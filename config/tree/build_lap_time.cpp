#include "config/tree/device_config_tree.h"

// Lap time and number: the lap time, running lap time, split time, lap
// speed and GPS beacon outputs, the beacon point input and the reset
// conditions, with the two lap timers below it.
template <class Dev>
void CDeviceConfigTree<Dev>::BuildLapTimeSystem(System* parent, const CTreeImageView& block)
{
    if (!block)
        return;
    constexpr std::int64_t kLapTimerOffset = 134;
    constexpr std::int64_t kLapTimerBytes = 198;
    System* lap = CreateSystem("Lap Time & Number", 24, parent);
    AddOutputField(lap, block, 8, "Lap time", tree_flags::kChannel32Bit);
    AddOutputField(lap, block, 102, "Running lap time", tree_flags::kChannel32Bit);
    AddOutputField(lap, block, 106, "Split time", tree_flags::kChannel32Bit);
    // Lap speeds shown with more than one decimal place need 32 bits.
    const bool wideSpeed = block.Int16(114) > 1;
    AddOutputField(lap, block, 110, "Lap speed", wideSpeed ? tree_flags::kChannel32Bit : 0);
    AddOutputField(lap, block, 534, "GPS beacon");
    AddInputField(lap, block, 538, "GPS beacon point generator");
    AddConditionInputs(lap, block.Area(14, 3 * kComparisonBytes), 3, "Lap time reset");
    for (std::int32_t n = 1; n <= 2; ++n) {
        const CTreeImageView timer = block.Record(kLapTimerOffset, kLapTimerBytes, n - 1, 2);
        System* laptimer = CreateNumberedSystem("Laptimer ", 25, n, lap);
        AddOutputField(laptimer, timer, 0, "Lap count");
        AddConditionInputs(laptimer, timer.Area(4, 6 * kComparisonBytes), 6, "Preset");
        FinishSystem(laptimer);
    }
    FinishSystem(lap);
}

template void CDeviceConfigTree<Dev_WFT>::BuildLapTimeSystem(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_RQV3>::BuildLapTimeSystem(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_NQV3>::BuildLapTimeSystem(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_HQV3>::BuildLapTimeSystem(System*, const CTreeImageView&);

/*
 * Adds two sibling systems under the given parent, one for lap gain/loss and one for gear
 * detection. Both builders work alike: they return before creating anything when the block view
 * tests false, otherwise they create the system, register channels found at fixed byte offsets of
 * the block, and finish the system last. They share no state beyond the tree itself, so neither
 * depends on the other having run.
 */
#include "config/tree/device_config_tree.h"

// Lap gain/loss against the reference lap.
template <class Dev>
void CDeviceConfigTree<Dev>::BuildLapGainLossSystem(System* parent, const CTreeImageView& block)
{
    if (!block)
        return;
    System* gain = CreateSystem("Lap Gain/Loss", 34, parent);
    AddOutputField(gain, block, 8, "Running difference");
    AddOutputField(gain, block, 12, "Final difference");
    // Offsets are not evenly spaced (12 is followed by 18, 22 by 30), so a field's position cannot
    // be worked out from its neighbour.
    AddOutputField(gain, block, 18, "Estimated lap time", tree_flags::kChannel32Bit);
    AddOutputField(gain, block, 22, "Estimated lap speed", tree_flags::kChannel32Bit);
    AddOutputField(gain, block, 30, "Reference lap time", tree_flags::kChannel32Bit);
    AddInputField(gain, block, 0, "Lap distance");
    AddInputField(gain, block, 4, "Running lap time");
    AddInputField(gain, block, 34, "Running lap time reset");
    FinishSystem(gain);
}

// Gear detection: its contents follow the three channel fields alone, not
// the detection method.
template <class Dev>
void CDeviceConfigTree<Dev>::BuildGearDetectionSystem(System* parent, const CTreeImageView& block)
{
    if (!block)
        return;
    System* gear = CreateSystem("Gear Detection", 35, parent);
    AddInputField(gear, block, 0, "Input");
    AddInputField(gear, block, 4, "Input RPM");
    AddOutputField(gear, block, 8, "Output");
    FinishSystem(gear);
}

// The template bodies are visible only in this source file, so other sources can link only against
// the device kinds instantiated here; another kind needs its own line for each builder.
template void CDeviceConfigTree<Dev_WFT>::BuildLapGainLossSystem(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_RQV3>::BuildLapGainLossSystem(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_NQV3>::BuildLapGainLossSystem(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_HQV3>::BuildLapGainLossSystem(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_WFT>::BuildGearDetectionSystem(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_RQV3>::BuildGearDetectionSystem(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_NQV3>::BuildGearDetectionSystem(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_HQV3>::BuildGearDetectionSystem(System*, const CTreeImageView&);

/*
 * Builds a single "Fuel Prediction" system straight from fixed offsets in its settings block, with
 * no loop and no record array. Channels and condition lists are added in stored order.
 */
#include "config/tree/device_config_tree.h"

// Fuel prediction: the raw fuel inputs, the predicted outputs and the three
// condition lists, always looked at in full (the stored counts are the
// setup window's).
template <class Dev>
void CDeviceConfigTree<Dev>::BuildFuelPredictionSystem(System* parent, const CTreeImageView& block)
{
    if (!block)
        return;
    System* fuel = CreateSystem("Fuel Prediction", 36, parent);
    AddInputField(fuel, block, 0, "Raw fuel used");
    AddInputField(fuel, block, 4, "Fuel level");
    AddOutputField(fuel, block, 8, "Fuel remaining");
    AddOutputField(fuel, block, 12, "Laps remaining");
    // Fuel used is the one output here that is given the 32-bit channel flag.
    AddOutputField(fuel, block, 16, "Fuel used", tree_flags::kChannel32Bit);
    AddOutputField(fuel, block, 20, "Fuel usage");
    AddOutputField(fuel, block, 204, "Fuel used per lap");
    AddOutputField(fuel, block, 208, "Laps remaining calc");
    // The lists have 6, 3 and 3 comparisons, and each count appears twice in its call, once for
    // the area and once for the number to read; change both together. The last argument tells the
    // lists apart.
    AddConditionInputs(fuel, block.Area(24, 6 * kComparisonBytes), 6, "Reset");
    AddOutputField(fuel, block, 216, "Total Fuel Used");
    AddConditionInputs(fuel, block.Area(220, 3 * kComparisonBytes), 3, "Total Reset");
    AddConditionInputs(fuel, block.Area(308, 3 * kComparisonBytes), 3, "Save Fuel Used");
    FinishSystem(fuel);
}

template void CDeviceConfigTree<Dev_WFT>::BuildFuelPredictionSystem(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_RQV3>::BuildFuelPredictionSystem(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_NQV3>::BuildFuelPredictionSystem(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_HQV3>::BuildFuelPredictionSystem(System*, const CTreeImageView&);

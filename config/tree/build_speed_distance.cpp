/*
 * Builds the "Speed/Distance" system and, below it, only the calculations that are in use. Two
 * kinds of test decide this: ground speed, drive speed, slip and beacon depend on a nonzero 16-bit
 * word, while the three distances depend on their output channel being set. The parent is created
 * even when no test passes, and is finished after all its children.
 */
#include "config/tree/device_config_tree.h"

// Speed and distance: one sub-system per calculation the block switches on.
template <class Dev>
void CDeviceConfigTree<Dev>::BuildSpeedDistanceSystem(System* parent, const CTreeImageView& block)
{
    if (!block)
        return;
    // All three distances take this one field as their input.
    constexpr std::int64_t kDistanceGroundSpeed = 76;
    const CTreeImageView& b = block;
    System* speeds = CreateSystem("Speed/Distance", 26, parent);

    // The word at 12 only switches the system on; any nonzero value has the same effect.
    if (b.Int16(12) != 0) {
        System* ground = CreateSystem("Ground Speed", 27, speeds);
        AddOutputField(ground, b, 8, "Output");
        AddInputField(ground, b, 0, "Input 1");
        AddInputField(ground, b, 4, "Input 2");
        AddInputField(ground, b, 16, "Input G correction");
        FinishSystem(ground);
    }
    if (b.Int16(52) != 0) {
        System* drive = CreateSystem("Drive Speed", 28, speeds);
        AddOutputField(drive, b, 48, "Output");
        AddInputField(drive, b, 40, "Input 1");
        AddInputField(drive, b, 44, "Input 2");
        FinishSystem(drive);
    }
    // The distances count up from the ground speed into a 32-bit channel.
    const auto addDistance = [&](const char* name, std::int32_t type, std::int64_t output, const char* role) {
        System* distance = CreateSystem(name, type, speeds);
        AddOutputField(distance, b, output, role, tree_flags::kChannel32Bit);
        AddInputField(distance, b, kDistanceGroundSpeed, "Ground speed");
        // The system is returned unfinished so that the caller can still add reset conditions;
        // each caller has to finish it.
        return distance;
    };
    if (b.IsChannelSet(80)) {
        System* lap = addDistance("Lap Distance", 29, 80, "Lap distance");
        AddConditionInputs(lap, b.Area(94, 3 * kComparisonBytes), 3, "Lap");
        FinishSystem(lap);
    }
    if (b.IsChannelSet(84)) {
        System* trip = addDistance("Trip Distance", 30, 84, "Trip distance");
        AddConditionInputs(trip, b.Area(180, 3 * kComparisonBytes), 3, "Trip");
        FinishSystem(trip);
    }
    // The odometer has no conditions to add, so it is finished at once.
    if (b.IsChannelSet(266))
        FinishSystem(addDistance("Odometer", 32, 266, "Odometer"));
    if (b.Int16(408) != 0) {
        System* slip = CreateSystem("Slip", 33, speeds);
        AddOutputField(slip, b, 404, "Output");
        AddInputField(slip, b, 396, "Ground speed");
        AddInputField(slip, b, 400, "Drive speed");
        FinishSystem(slip);
    }
    // The stored count only switches the missed-beacon correction on; its
    // three conditions are always looked at.
    if (b.Int16(354) != 0) {
        // Type 31 is created after 32 and 33: the type numbers do not follow the creation order.
        System* beacon = CreateSystem("Beacon", 31, speeds);
        AddConditionInputs(beacon, b.Area(270, 3 * kComparisonBytes), 3, "Beacon");
        FinishSystem(beacon);
    }
    FinishSystem(speeds);
}

template void CDeviceConfigTree<Dev_WFT>::BuildSpeedDistanceSystem(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_RQV3>::BuildSpeedDistanceSystem(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_NQV3>::BuildSpeedDistanceSystem(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_HQV3>::BuildSpeedDistanceSystem(System*, const CTreeImageView&);

/*
 * Builds the "Devices" branch from the fixed table of device slots and the separate block of
 * auxiliary output records. BuildDeviceSystems filters the slots, names each device and picks the
 * group of output records that belongs to it; AddPinoutSystems then lists the pins and, if it was
 * given outputs, the channels that drive them. Pins are read from the device's own block, outputs
 * from the shared block, so the two views passed along must describe the same device.
 */
#include "config/tree/device_config_tree.h"
#include "config/tree/function_sections.h"
#include "device/hardware_types.h"

#include <algorithm>
#include <array>
#include <string>
#include <type_traits>

namespace {

// Device block fields.
constexpr std::int64_t kHardwareType = 4;
// For an expander, 0 here means primary and any other value secondary; for other devices the
// number becomes part of the name.
constexpr std::int64_t kPosition = 6;
constexpr std::int64_t kInUse = 10;
// Channel and reference are two fields of the same 220-byte pin record, 32 bytes apart. Pin 2 has
// its channel at 200 + 2 * 220 = 640 and its reference at 672.
constexpr std::int64_t kPinChannel = 200;
constexpr std::int64_t kPinReference = 232;
constexpr std::int64_t kPinBytes = 220;
constexpr std::int64_t kDiagnostic = 12764;
// Output records of the aux output block: the logger's, the primary and the
// secondary expander's groups of 8.
constexpr std::int64_t kOutputBytes = 40;
constexpr std::int64_t kOutputsPerGroup = 8;
// A group takes 8 * 40 = 320 bytes, so the logger's records start at 0, the primary expander's at
// 320 and the secondary's at 640. A change to the record size or the group size moves both
// offsets.
constexpr std::int64_t kPrimaryOutputs = 320;
constexpr std::int64_t kSecondaryOutputs = 640;
constexpr std::int64_t kOutputDrive = 0;
constexpr std::int64_t kOutputFrequency = 10;
constexpr std::int64_t kOutputMode = 20;
constexpr std::int64_t kOutputBrightness = 24;

// The stored output mode is the index into this list, and the switch in AddPinoutSystems uses the
// same numbers, so the order must not change.
constexpr std::array<const char*, 8> kOutputModeNames = {
    "Off", "On/Off", "Light", "Duty Cycle Control", "Frequency Control", "Duty Cycle & Frequency Control",
    "Video Sync", "Timed Events"};

std::uint16_t Word(const CTreeImageView& block, std::int64_t offset)
{
    // Read as unsigned, a negative stored value becomes 32768 or more, so the type check needs
    // only an upper bound.
    return static_cast<std::uint16_t>(block.Int16(offset));
}

// Outputs of the logger's own hardware that a device kind lists.
template <class Dev>
constexpr std::int32_t OwnOutputCount()
{
    return (std::is_same_v<Dev, Dev_NQV3> || std::is_same_v<Dev, Dev_HQV3>) ? 4 : 8;
}

} // namespace

// "Devices": one system per slot in use with a known hardware type, named
// after the type (expanders as primary or secondary, other devices by their
// position), with its pins and its diagnostic channel.
template <class Dev>
void CDeviceConfigTree<Dev>::BuildDeviceSystems(System* parent, const CTreeImageView& deviceBlocks,
                                                const CTreeImageView& auxOutputs)
{
    using namespace function_sections;
    if (parent == nullptr)
        return;
    System* devices = CreateSystem("Devices", 12, parent);
    for (std::int64_t slot = 0; slot < kExpanderBlockCount; ++slot) {
        const CTreeImageView block = deviceBlocks.Record(0, kExpanderBlockBytes, slot, kExpanderBlockCount);
        const std::uint16_t type = Word(block, kHardwareType);
        // Skipped slots are passed over before any system is created, so nothing is left to
        // finish. The slot itself keeps its index; later slots do not move up.
        if (!block || type >= kHardwareTypeCount || Word(block, kInUse) == 0)
            continue;
        const std::string name = GetHardwareTypeName(static_cast<std::int16_t>(type));
        const std::uint16_t position = Word(block, kPosition);
        System* device = nullptr;
        if (type == static_cast<std::uint16_t>(GetKvrHardwareType())) {
            device = CreateSystem(name, 13, devices);
            // The area spans all 8 logger records even for kinds with 4 outputs; the count passed
            // beside it is what stops the listing after the fourth.
            AddPinoutSystems(device, block, auxOutputs.Area(0, kOutputsPerGroup * kOutputBytes),
                             OwnOutputCount<Dev>());
        } else if (IsExpanderDeviceType(static_cast<std::int16_t>(type))) {
            const bool primary = position == 0;
            device = CreateSystem(name + (primary ? " Primary" : " Secondary"), 13, devices);
            AddPinoutSystems(device, block,
                             auxOutputs.Area(primary ? kPrimaryOutputs : kSecondaryOutputs,
                                             kOutputsPerGroup * kOutputBytes),
                             static_cast<std::int32_t>(kOutputsPerGroup));
        } else {
            device = CreateSystem(name + " " + std::to_string(position), 13, devices);
            // The empty view makes AddPinoutSystems return after the inputs, so these devices get
            // no "Outputs" system at all.
            AddPinoutSystems(device, block, {}, 0);
        }
        AddOutputField(device, block, kDiagnostic, "Diagnostic Channel");
        FinishSystem(device);
    }
    FinishSystem(devices);
}

// "Inputs " generates the channels measured at the pins and reads their
// reference channels; "Outputs" reads the channels that drive the outputs.
template <class Dev>
void CDeviceConfigTree<Dev>::AddPinoutSystems(System* device, const CTreeImageView& block,
                                              const CTreeImageView& outputs, std::int32_t count)
{
    if (device == nullptr)
        return;
    System* inputs = CreateSystem("Inputs ", 14, device);
    inputs->SetFlags(tree_flags::kSystemConnection);
    // Without hardware information the loop still walks all pins and adds their fields; only the
    // pin and connector names in the role text stay empty.
    const HardwareTypeInfo* info = GetHardwareInfo(block.Int16(kHardwareType));
    for (std::int64_t pin = 0; pin < kMaxHardwarePins; ++pin) {
        const HardwarePinInfo* entry = info != nullptr ? &info->Pins[static_cast<std::size_t>(pin)] : nullptr;
        const std::string pinName = entry != nullptr && entry->Name != nullptr ? entry->Name : "";
        const std::string connector = entry != nullptr && entry->Connector != nullptr ? entry->Connector : "";
        const std::string role = "Pin " + pinName + " Pinout " + connector;
        AddOutputField(inputs, block, kPinChannel + kPinBytes * pin, role);
        AddInputField(inputs, block, kPinReference + kPinBytes * pin, role + " Reference");
    }
    FinishSystem(inputs);
    if (!outputs)
        return;
    System* outputPins = CreateSystem("Outputs", 15, device);
    // The record count is limited by what the view holds as well as by the caller: a view of 100
    // bytes gives 2 records even when count is 8.
    const std::int64_t records = std::clamp<std::int64_t>(count, 0, outputs.Size() / kOutputBytes);
    for (std::int64_t i = 0; i < records; ++i) {
        const CTreeImageView record = outputs.Record(0, kOutputBytes, i, records);
        const std::int16_t mode = record.Int16(kOutputMode);
        // A mode without a name lists nothing.
        if (mode < 0 || mode >= static_cast<std::int16_t>(kOutputModeNames.size()))
            continue;
        const std::string base = kOutputModeNames[static_cast<std::size_t>(mode)];
        // The drive channel is listed for every named mode, including mode 0, "Off". The switch
        // then adds the fields that only some modes have, with the mode name in front.
        AddInputField(outputPins, record, kOutputDrive, base);
        switch (mode) {
        case 2:
            AddInputField(outputPins, record, kOutputBrightness, base + " brightness");
            break;
        case 4:
            AddInputField(outputPins, record, kOutputFrequency, base + " frequency");
            break;
        case 5:
            AddInputField(outputPins, record, kOutputDrive, base + " duty");
            AddInputField(outputPins, record, kOutputFrequency, base + " frequency");
            break;
        // Timed events reuse the two channel fields: the frequency field holds the on time and the
        // drive field the off time.
        case 7:
            AddInputField(outputPins, record, kOutputFrequency, base + " On Time");
            AddInputField(outputPins, record, kOutputDrive, base + " Off Time");
            break;
        default:
            break;
        }
    }
    FinishSystem(outputPins);
}

// AddPinoutSystems is instantiated beside its caller for each kind. The last line of the macro
// already ends in a semicolon, so the uses below have none.
#define KVR_INSTANTIATE_DEVICES(Kind)                                                                     \
    template void CDeviceConfigTree<Kind>::BuildDeviceSystems(System*, const CTreeImageView&,             \
                                                              const CTreeImageView&);                     \
    template void CDeviceConfigTree<Kind>::AddPinoutSystems(System*, const CTreeImageView&,               \
                                                            const CTreeImageView&, std::int32_t);

KVR_INSTANTIATE_DEVICES(Dev_WFT)
KVR_INSTANTIATE_DEVICES(Dev_RQV3)
KVR_INSTANTIATE_DEVICES(Dev_NQV3)
KVR_INSTANTIATE_DEVICES(Dev_HQV3)

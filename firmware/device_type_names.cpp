/*
 * Finds the model name for a device-type code by asking several sources in a fixed order, where
 * the first match wins and "<UNKNOWN>" is the last resort.
 */
#include "firmware/device_type_names.h"

#include "device/hardware_types.h"
#include "foundation/device_family.h"

#include <array>

namespace {

constexpr int kHardwareRecords = 11;

// The names of every code known, indexed by the code; null where none is.
const std::array<const char*, 256>& FixedNames()
{
    static const std::array<const char*, 256> names = [] {
        std::array<const char*, 256> table{};
        // An entry's position is its code, so inserting or dropping one would rename all that
        // follow. Code 6 and codes from 42 up have no name.
        const char* const fixed[] = {
            "Q78",   "Q74",   "Q748",  "RQV",  "TJR8",  "Q7800", nullptr, "J4XX",  "VHA",
            "RQV2",  "HQV",   "QCB",   "GEX",  "VHB",   "KVR",   "YRK",   "GTU",   "BXU",
            "RQV3",  "NLU",   "Q6TR",  "Q71",  "ZGEX",  "HQV3",  "QNR",   "BKY",   "Q784",
            "GTUN",  "NQV3",  "YRK_C", "UKM2", "EWQ",   "F630",  "F650",  "R420",  "R480",
            "R420 Display Module", "R480 Display Module", "R422", "R482", "R422 Display Module",
            "R482 Display Module",
        };
        for (std::size_t code = 0; code < std::size(fixed); ++code)
            table[code] = fixed[code];
        return table;
    }();
    return names;
}

} // namespace

const char* GetDeviceTypeName(std::uint8_t deviceType)
{
    // These two codes are answered before the hardware records and the product definition can give
    // another name.
    if (deviceType == 35)
        return "R480";
    if (deviceType == 34)
        return "R420";
    for (int index = 0; index < kHardwareRecords; ++index) {
        const HardwareTypeInfo* record = GetHardwareInfo(static_cast<std::int16_t>(index));
        if (record && record->DeviceCode == deviceType)
            return record->Name;
    }
    const DeviceFamilyInfo& product = GetDeviceDefinition();
    // The code is the top byte: 0x0E000001 gives 14.
    if ((product.DeviceTypeCode >> 24) == deviceType)
        return kProductDeviceName;
    const char* fixed = FixedNames()[deviceType];
    return fixed ? fixed : "<UNKNOWN>";
}

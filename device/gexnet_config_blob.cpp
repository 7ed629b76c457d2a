#include "device/gexnet_config_blob.h"

#include "device/hardware_checks.h"
#include "device/hardware_types.h"
#include "foundation/crc.h"

#include <algorithm>

namespace {

constexpr std::size_t kFixedHeaderSize = 16;
constexpr std::size_t kInputFieldBytes = 12;
constexpr std::size_t kSpeedFieldBytes = 52;
constexpr std::uint16_t kBlobMarker = 125;

std::uint16_t ReadWord(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

void WriteWord(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value)
{
    bytes[offset] = static_cast<std::uint8_t>(value);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

bool FormatAccepted(const HardwareTypeInfo& hardware, const GexnetConfigFormat& format)
{
    if (format.DescriptorSize != kGexnetConfigFormatSize || format.Version / 10 != 12)
        return false;
    // The fixed header words lie in its first 16 bytes.
    if (format.HeaderSize < kFixedHeaderSize)
        return false;
    if (hardware.PinCount > 0 && format.InputFieldSize == 0)
        return false;
    if (hardware.SpeedInputCount > 0 && format.SpeedFieldSize == 0)
        return false;
    return true;
}

// Whether the block holds every record the hardware's counts ask for.
bool BlockHoldsRecords(const HardwareTypeInfo& hardware, std::span<const std::uint8_t> block)
{
    if (hardware.PinCount < 0 || hardware.SpeedInputCount < 0)
        return false;
    const auto pins = static_cast<std::size_t>(hardware.PinCount);
    const auto speeds = static_cast<std::size_t>(hardware.SpeedInputCount);
    return kDeviceBlockPinRecords + pins * kDeviceBlockPinRecordSize <= kDeviceBlockSpeedRecords
        && kDeviceBlockSpeedRecords + speeds * kDeviceBlockSpeedRecordSize <= block.size();
}

} // namespace

GexnetConfigFormat ReadGexnetConfigFormat(std::span<const std::uint8_t, kGexnetConfigFormatSize> bytes)
{
    GexnetConfigFormat format;
    format.DescriptorSize = ReadWord(bytes, 0);
    format.Version = ReadWord(bytes, 2);
    format.MaxSize = (static_cast<std::uint32_t>(ReadWord(bytes, 4)) << 16) | ReadWord(bytes, 6);
    format.HeaderSize = ReadWord(bytes, 8);
    format.InputFieldSize = ReadWord(bytes, 10);
    format.SpeedFieldSize = ReadWord(bytes, 12);
    format.Reserved = ReadWord(bytes, 14);
    return format;
}

bool BuildGexnetConfigBlob(const HardwareTypeInfo* hardware, const GexnetConfigFormat* format,
                           std::span<const std::uint8_t> deviceBlock, std::vector<std::uint8_t>* blob)
{
    if (!hardware || !format || !blob || deviceBlock.empty())
        return false;
    if (!FormatAccepted(*hardware, *format) || !BlockHoldsRecords(*hardware, deviceBlock))
        return false;
    const auto pins = static_cast<std::uint32_t>(hardware->PinCount);
    const auto speeds = static_cast<std::uint32_t>(hardware->SpeedInputCount);
    const std::uint32_t size = pins * format->InputFieldSize + format->HeaderSize + speeds * format->SpeedFieldSize;
    if (size == 0 || size > format->MaxSize)
        return false;

    std::vector<std::uint8_t> bytes(size, 0);
    std::copy_n(deviceBlock.begin(), kFixedHeaderSize, bytes.begin());
    std::size_t field = format->HeaderSize;
    const std::size_t inputBytes = std::min<std::size_t>(format->InputFieldSize, kInputFieldBytes);
    for (std::uint32_t i = 0; i < pins; ++i) {
        const auto record = deviceBlock.subspan(kDeviceBlockPinRecords + i * kDeviceBlockPinRecordSize,
                                                kDeviceBlockPinRecordSize);
        // Divider, sample length and method: a pin without them is unused.
        if (ReadWord(record, 0) != 0 && ReadWord(record, 2) != 0 && ReadWord(record, 4) != 0)
            std::copy_n(record.begin(), inputBytes, bytes.begin() + static_cast<std::ptrdiff_t>(field));
        field += format->InputFieldSize;
    }
    const std::size_t speedBytes = std::min<std::size_t>(format->SpeedFieldSize, kSpeedFieldBytes);
    for (std::uint32_t j = 0; j < speeds; ++j) {
        const auto record = deviceBlock.subspan(kDeviceBlockSpeedRecords + j * kDeviceBlockSpeedRecordSize,
                                                kDeviceBlockSpeedRecordSize);
        std::copy_n(record.begin(), speedBytes, bytes.begin() + static_cast<std::ptrdiff_t>(field));
        field += format->SpeedFieldSize;
    }

    WriteWord(bytes, 8, kBlobMarker);
    WriteWord(bytes, 2, static_cast<std::uint16_t>(size));
    WriteWord(bytes, 14, 0);
    WriteWord(bytes, 0, CalcCrc16Words(bytes.data() + 2, static_cast<int>(size - 2), 0xFFFF));
    *blob = std::move(bytes);
    return true;
}

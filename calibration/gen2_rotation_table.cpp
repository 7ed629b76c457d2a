#include "calibration/gen2_rotation_table.h"

#include "device/calibration_interfaces.h"
#include "device/device_pin.h"
#include "device/interface_id.h"

namespace {

std::int16_t ReadInt16(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return static_cast<std::int16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

void WriteInt16(std::span<std::uint8_t> bytes, std::size_t offset, std::int16_t value)
{
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

constexpr std::size_t kDeviceValues = 0;
constexpr std::size_t kChannelValues = 42;
constexpr std::size_t kRowCount = 84;

} // namespace

void NormaliseProportionalRotationTable(const IInputPin* pin, std::span<std::uint8_t, kGen2CalTableBytes> record)
{
    if (pin == nullptr || !(pin->IsDigital() || pin->IsSpeed()))
        return;
    ICalibration* calibration = pin->GetCalibration();
    const auto* rotation = calibration ? InterfaceOf<IRotWheelStyleCalibration>(calibration) : nullptr;
    if (rotation == nullptr || rotation->IsCustom())
        return;
    if (ReadInt16(record, kRowCount) != 2)
        return;
    const std::int32_t x0 = ReadInt16(record, kDeviceValues);
    const std::int32_t x1 = ReadInt16(record, kDeviceValues + 2);
    const std::int32_t y0 = ReadInt16(record, kChannelValues);
    const std::int32_t y1 = ReadInt16(record, kChannelValues + 2);
    if (y0 == 0 || y1 == 0 || x1 / y1 != x0 / y0)
        return;
    WriteInt16(record, kDeviceValues, 0);
    WriteInt16(record, kChannelValues, 0);
}

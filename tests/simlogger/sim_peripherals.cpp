// The peripherals on the simulated logger's CAN buses.

#include "tests/simlogger/sim_peripherals.h"

#include "foundation/crc.h"

namespace simlogger {

Bytes AnnouncementData(const SimCanDevice& device)
{
    const auto serialHigh = static_cast<std::uint8_t>(device.serial >> 8);
    const auto serialLow = static_cast<std::uint8_t>(device.serial);
    const auto request = static_cast<std::uint8_t>(device.requestId / 16);
    const auto response = static_cast<std::uint8_t>(device.responseId / 16);
    if ((device.deviceType == 5 || device.deviceType == 26) && device.commsVersion == 1)
        return {device.extraByte, device.deviceType, serialHigh, serialLow, 1, request, response};
    return {device.commsVersion, device.deviceType, serialHigh, serialLow, request, response, device.extraByte};
}

std::uint32_t AnnouncementIdWord(const Bytes& data)
{
    return 0x80000000u | (0x1CF80000u + CalcCrc16(data.data(), static_cast<int>(data.size()), 0xFFFF));
}

} // namespace simlogger

#pragma once

#include <cstdint>

class CDeviceConfig;

// Writes a configuration's device tree into its image, as the Connections
// window's OK does: the device blocks built, then the expanders' CAN message
// templates stored in the comms block, where the channel references and the
// comms setup look for them.
// The serial is the one the image is built for.
void BuildDeviceTreeIntoImage(CDeviceConfig& config, std::uint16_t serial);

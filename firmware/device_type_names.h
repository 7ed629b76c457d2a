#pragma once

#include <cstdint>

// The product's device name: the logger's tab and messages name it.
inline constexpr const char* kProductDeviceName = "KVR";

// The model name of a device-type code (the top byte of a device id, the
// code a device search reports); "<UNKNOWN>" for a code no rule knows. The
// text is the program's own constant.
const char* GetDeviceTypeName(std::uint8_t deviceType);

#pragma once

#include <cstdint>
#include <string>

// Versions recorded by the installation in the machine-wide application key,
// and the firmware version text.

// "Install Version" of the machine's application key; "" when absent. Raises
// Exception "Cannot access application registry key" when the key cannot be opened.
std::string GetInstallVersion();
// "Display Module Version" of the same key, in the same way.
std::string GetDisplayModuleVersion();
// n / 100, n / 10 mod 10 and n mod 10 joined by points: 170 gives "1.7.0".
std::string FormatFirmwareVersion(std::uint16_t version);

#pragma once

#include <string>

// String settings of the channel list filers in the vendor key: the user's
// value, else the machine's when the user's is missing or empty. Writes go to
// the user's key. Failures to open the user's key raise the registry
// exceptions; a machine without a vendor key simply has no values.
std::string ReadVendorSetting(const std::string& valueName);
void WriteVendorSetting(const std::string& valueName, const std::string& text);

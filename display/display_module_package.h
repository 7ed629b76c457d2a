#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Whether a display module package is one the module can unpack: a whole
// gzip stream (1F 8B) that inflates to its end with matching CRC-32 and
// length, and whose first 512 inflated bytes are a tar header with a valid
// checksum. The package comes from outside, so nothing is written to the
// module unless it passes.
bool IsDisplayModulePackage(const std::vector<std::uint8_t>& bytes);
// The file read whole, then checked; false when it cannot be read.
bool IsDisplayModulePackageFile(const std::string& path);

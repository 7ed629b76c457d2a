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

// The largest package file taken: far beyond any module firmware, so that a
// link to a device or a sparse giant is refused before it is read.
inline constexpr std::uint64_t kMaxDisplayModulePackageBytes = 256ull * 1024 * 1024;

// The file checked as it is read, in pieces; false when it is no regular
// file, is larger than the largest package or cannot be read.
bool IsDisplayModulePackageFile(const std::string& path);

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Finding the saved configuration file that an image read from a device came
// from: a file of the image's name and version whose first four bytes equal
// the image's stored CRC.

inline constexpr int kConfigSearchMaxDepth = 30;

// Looks for folder/fileName; with descend set, then in every subfolder that
// is not hidden, depth first, stopping at the first match. Folders equal to
// an excluded folder (given with a trailing delimiter, compared in upper
// case) and depths of 30 or more are not searched. A file whose first four
// bytes cannot be read counts as CRC 0.
bool SearchConfigFile(const std::string& folder, const std::string& fileName, std::uint32_t crc,
                      const std::vector<std::string>& excludedFolders, int depth, bool descend,
                      std::string& foundName);

// The first bytes of an image (CRC at 0, version word at 4, name at 20 up to
// its NUL, at most 256 bytes): the file "<name>.<letter><version word / 10>"
// in the configuration files folder itself, created when missing, not in
// its subfolders nor the two backup folders. False without an out name, for
// fewer than 6 bytes, and for a name that is empty or would reach outside
// the folder.
bool FindMatchingConfigFile(const std::uint8_t* imageStart, std::size_t count, const std::string& letter,
                            std::string* foundName);

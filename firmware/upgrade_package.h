#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The logger's upgrade package is a zip file from outside: before it is sent,
// its whole structure is read with every size bounded. True only for a
// single-disk archive without ZIP64 or encryption whose end record's comment
// ends the file, whose entries lie inside it, are stored or deflated, inflate
// to their recorded size with a matching CRC-32, have relative names without
// ".." or "\" and are no symbolic links.
bool IsValidUpgradePackage(const std::uint8_t* data, std::size_t size);
// Reads the file first; false when it cannot be read.
bool IsValidUpgradePackageFile(const std::string& path);

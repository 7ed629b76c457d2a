#pragma once

// The constants block of a KVR configuration image, as the list of its used
// entries: read in block order, written back packed from the first entry.

#include "online/simulate/constant_channel.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

using ConstantEntries = std::vector<CONSTANT_CHANNEL>;
using ConstantsBlockBytes = std::array<std::uint8_t, 480>;

// The used entries (channel id not 0) in block order; empty without an image.
ConstantEntries ReadConstantEntries(const std::uint8_t* image);

// Writes the entries from entry 0 on, whole entries, and zeroes the rest.
// False, with nothing written, without an image or with more entries than
// the block holds.
bool WriteConstantEntries(std::uint8_t* image, const ConstantEntries& entries);

// The block's bytes as they are, to put back after a refused change.
std::optional<ConstantsBlockBytes> SnapshotConstantsBlock(const std::uint8_t* image);
void RestoreConstantsBlock(std::uint8_t* image, const ConstantsBlockBytes& bytes);

// All entries of the block, used or not, in block order; empty without an image.
ConstantEntries ReadConstantBlock(const std::uint8_t* image);

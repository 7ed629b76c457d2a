#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct HardwareTypeInfo;

// The format a CAN slave announces for its configuration blob: 16 bytes in
// the slave's memory, little-endian, the maximum size high word first.
struct GexnetConfigFormat {
    std::uint16_t DescriptorSize = 0; // must be 16
    std::uint16_t Version = 0;        // format version x 10; 120 to 129 accepted
    std::uint32_t MaxSize = 0;        // blob bytes the slave can store
    std::uint16_t HeaderSize = 0;
    std::uint16_t InputFieldSize = 0;
    std::uint16_t SpeedFieldSize = 0;
    std::uint16_t Reserved = 0;
};

constexpr std::size_t kGexnetConfigFormatSize = 16;

// The descriptor as read from the slave, with the halves of the maximum size
// put back in order.
GexnetConfigFormat ReadGexnetConfigFormat(std::span<const std::uint8_t, kGexnetConfigFormatSize> bytes);

// Condenses one device block of the configuration image into the blob the
// slave stores: a header, one field per input pin and per speed input of the
// hardware type in the sizes the slave announced, and a CRC-16 at the front.
// False, with the blob untouched, for a missing record or descriptor, a
// block that does not hold the hardware's pin and speed records, a format the
// slave cannot have meant (wrong descriptor size or version, a header too
// short for the fixed words, a zero field size where fields are needed), and
// a blob of no bytes or more than the slave can take.
bool BuildGexnetConfigBlob(const HardwareTypeInfo* hardware, const GexnetConfigFormat* format,
                           std::span<const std::uint8_t> deviceBlock, std::vector<std::uint8_t>* blob);

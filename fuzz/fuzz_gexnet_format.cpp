// The configuration blob format a CAN slave announces, and the blob built
// from a device block for it, over outside bytes:
//   byte 0      hardware type (any value; most have no record)
//   bytes 1-16  the slave's format descriptor
//   bytes 17-18 device block length, little-endian
//   the rest    the device block's bytes, repeated to that length
// A refused build leaves the blob alone; an accepted one has the size the
// format gives, within the slave's room, its fixed words and its CRC.
#include "device/gexnet_config_blob.h"
#include "device/hardware_types.h"
#include "foundation/crc.h"
#include "fuzz/fuzz_support.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace {

constexpr std::size_t kTypeAt = 0;
constexpr std::size_t kFormatAt = 1;
constexpr std::size_t kLengthAt = kFormatAt + kGexnetConfigFormatSize;
constexpr std::size_t kBlockAt = kLengthAt + 2;

std::uint16_t Word(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

void CheckBlob(const HardwareTypeInfo& hardware, const GexnetConfigFormat& format,
               const std::vector<std::uint8_t>& blob)
{
    const std::uint64_t size = std::uint64_t(format.HeaderSize)
        + std::uint64_t(hardware.PinCount) * format.InputFieldSize
        + std::uint64_t(hardware.SpeedInputCount) * format.SpeedFieldSize;
    KVR_FUZZ_REQUIRE(blob.size() == size);
    KVR_FUZZ_REQUIRE(blob.size() <= format.MaxSize);
    KVR_FUZZ_REQUIRE(blob.size() >= 16);
    KVR_FUZZ_REQUIRE(Word(blob, 2) == static_cast<std::uint16_t>(blob.size()));
    KVR_FUZZ_REQUIRE(Word(blob, 8) == 125);
    KVR_FUZZ_REQUIRE(Word(blob, 14) == 0);
    KVR_FUZZ_REQUIRE(Word(blob, 0)
                     == CalcCrc16Words(blob.data() + 2, static_cast<int>(blob.size() - 2), 0xFFFF));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < kBlockAt)
        return 0;
    const auto descriptor = std::span<const std::uint8_t, kGexnetConfigFormatSize>(data + kFormatAt,
                                                                                   kGexnetConfigFormatSize);
    const GexnetConfigFormat format = ReadGexnetConfigFormat(descriptor);
    KVR_FUZZ_REQUIRE(format.DescriptorSize == (data[kFormatAt] | data[kFormatAt + 1] << 8));
    KVR_FUZZ_REQUIRE(format.Reserved == (data[kFormatAt + 14] | data[kFormatAt + 15] << 8));

    const std::size_t length = data[kLengthAt] | data[kLengthAt + 1] << 8;
    std::vector<std::uint8_t> block(length, 0);
    if (size > kBlockAt)
        for (std::size_t i = 0; i < length; ++i)
            block[i] = data[kBlockAt + i % (size - kBlockAt)];

    const HardwareTypeInfo* hardware = GetHardwareInfo(static_cast<std::int8_t>(data[kTypeAt]));
    const std::vector<std::uint8_t> untouched = {1, 2, 3};
    std::vector<std::uint8_t> blob = untouched;
    if (!BuildGexnetConfigBlob(hardware, &format, block, &blob)) {
        KVR_FUZZ_REQUIRE(blob == untouched);
        return 0;
    }
    KVR_FUZZ_REQUIRE(hardware != nullptr);
    CheckBlob(*hardware, format, blob);
    // The same block and format give the same blob.
    std::vector<std::uint8_t> again;
    KVR_FUZZ_REQUIRE(BuildGexnetConfigBlob(hardware, &format, block, &again));
    KVR_FUZZ_REQUIRE(again == blob);
    return 0;
}

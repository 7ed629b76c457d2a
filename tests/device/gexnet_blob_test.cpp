/*
 * Tests how a device block becomes the configuration blob that a slave asks for in its format
 * descriptor. The descriptor gives the sizes of the header, the pin fields and the speed fields;
 * BuildGexnetConfigBlob copies the front of each used record into a field of that size, writes its
 * own fixed words and puts a CRC in word 0. The tests work out the expected bytes from the same
 * block offsets, and they check that a refused build returns false and leaves the output as it
 * was.
 */
#include "device/gexnet_config_blob.h"
#include "device/hardware_types.h"
#include "foundation/crc.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

// Slightly larger than the records need: 16 header bytes, 57 pins of 220 and 4 speed inputs of 52
// end at 12764.
constexpr std::size_t kBlockSize = 12768;

using Bytes = std::vector<std::uint8_t>;

// Words are stored low byte first, so 0x34 0x12 reads as 0x1234; at() throws when a test runs past
// the end.
std::uint16_t Word(const Bytes& bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes.at(offset) | (bytes.at(offset + 1) << 8));
}

void PutWord(Bytes& bytes, std::size_t offset, std::uint16_t value)
{
    bytes.at(offset) = static_cast<std::uint8_t>(value);
    bytes.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

// The defaults lie inside the accepted limits, so a test that varies only the field sizes is not
// refused for its version or size: the largest blob built here has 1156 bytes.
GexnetConfigFormat Format(std::uint16_t header, std::uint16_t input, std::uint16_t speed,
                          std::uint32_t maxSize = 0x10000, std::uint16_t version = 120)
{
    GexnetConfigFormat format;
    format.DescriptorSize = 16;
    format.Version = version;
    format.MaxSize = maxSize;
    format.HeaderSize = header;
    format.InputFieldSize = input;
    format.SpeedFieldSize = speed;
    return format;
}

// A device block with every byte set: the header words the blob overwrites
// are set too, so keeping them would show.
Bytes DeviceBlock(std::int16_t hardwareType)
{
    Bytes block(kBlockSize);
    // The values run from 1 to 251 and never hit 0. The period 251 fits neither record size, 220
    // or 52, so neighbouring records differ and a copy from the wrong one is noticed.
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(1 + i % 251);
    PutWord(block, 4, static_cast<std::uint16_t>(hardwareType));
    PutWord(block, 6, 4321);
    return block;
}

// Pin 57 would start at 12556, exactly where the speed records begin, so there is room for pins 0
// to 56.
std::size_t PinRecord(std::size_t pin)
{
    return 16 + 220 * pin;
}

std::size_t SpeedRecord(std::size_t speed)
{
    return 12556 + 52 * speed;
}

} // namespace

TEST(GexnetConfigFormat, ReadPutsTheMaximumSizeHalvesInOrder)
{
    // The maximum size is two words with the high half first, 0x0001 and then 0x1234, while the
    // bytes inside each word are low first.
    const std::array<std::uint8_t, 16> bytes {16, 0, 125, 0, 0x01, 0x00, 0x34, 0x12, 20, 0, 16, 0, 56, 0, 9, 0};
    const GexnetConfigFormat format = ReadGexnetConfigFormat(bytes);
    EXPECT_EQ(format.DescriptorSize, 16);
    EXPECT_EQ(format.Version, 125);
    EXPECT_EQ(format.MaxSize, 0x00011234u);
    EXPECT_EQ(format.HeaderSize, 20);
    EXPECT_EQ(format.InputFieldSize, 16);
    EXPECT_EQ(format.SpeedFieldSize, 56);
}

TEST(BuildGexnetConfigBlob, AcceptsOnlyTheFormatsTheSlaveCanMean)
{
    const HardwareTypeInfo* rqv3 = GetHardwareInfo(3);
    const HardwareTypeInfo* j444 = GetHardwareInfo(4); // input pins, no speed inputs
    const HardwareTypeInfo* kvr = GetHardwareInfo(6);  // neither
    struct Case {
        const char* name;
        const HardwareTypeInfo* hardware;
        GexnetConfigFormat format;
        bool accepted;
    };
    GexnetConfigFormat wrongSize = Format(16, 12, 52);
    wrongSize.DescriptorSize = 15;
    // The size limit is inclusive: 16 + 57 * 12 + 4 * 52 is 908, which passes with a maximum of
    // 908 and fails with 907. A field size of zero is a fault only when the hardware has records
    // of that kind.
    const std::vector<Case> cases {
        {"version 119", rqv3, Format(16, 12, 52, 0x10000, 119), false},
        {"version 120", rqv3, Format(16, 12, 52, 0x10000, 120), true},
        {"version 129", rqv3, Format(16, 12, 52, 0x10000, 129), true},
        {"version 130", rqv3, Format(16, 12, 52, 0x10000, 130), false},
        {"descriptor size 15", rqv3, wrongSize, false},
        {"header size 0", rqv3, Format(0, 12, 52), false},
        {"header shorter than the fixed words", rqv3, Format(15, 12, 52), false},
        {"no input field size with pins", rqv3, Format(16, 0, 52), false},
        {"no speed field size with speed inputs", rqv3, Format(16, 12, 0), false},
        {"no speed field size without speed inputs", j444, Format(16, 12, 0), true},
        {"no field sizes without pins", kvr, Format(16, 0, 0), true},
        {"exactly the maximum size", rqv3, Format(16, 12, 52, 16 + 57 * 12 + 4 * 52), true},
        {"one byte over the maximum size", rqv3, Format(16, 12, 52, 16 + 57 * 12 + 4 * 52 - 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes block = DeviceBlock(static_cast<std::int16_t>(c.hardware->Type));
        Bytes blob {7, 7};
        EXPECT_EQ(BuildGexnetConfigBlob(c.hardware, &c.format, block, &blob), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(blob, (Bytes {7, 7})); // untouched
        }
    }
    const Bytes block = DeviceBlock(3);
    const GexnetConfigFormat format = Format(16, 12, 52);
    Bytes blob;
    EXPECT_FALSE(BuildGexnetConfigBlob(nullptr, &format, block, &blob));
    EXPECT_FALSE(BuildGexnetConfigBlob(rqv3, nullptr, block, &blob));
    EXPECT_FALSE(BuildGexnetConfigBlob(rqv3, &format, {}, &blob));
    EXPECT_TRUE(blob.empty());
}

// Header 20 and fields wider than the records: the bytes beyond the copied
// parts stay zero, an unused pin keeps its place, the fixed words are the
// blob's own.
TEST(BuildGexnetConfigBlob, LaysOutHeaderPinsAndSpeedInputsInTheSlavesSizes)
{
    const HardwareTypeInfo* hardware = GetHardwareInfo(3);
    Bytes block = DeviceBlock(3);
    PutWord(block, PinRecord(1) + 4, 0); // method 0: unused
    PutWord(block, PinRecord(2) + 0, 0); // no sample divider: unused
    const GexnetConfigFormat format = Format(20, 16, 56);
    Bytes blob;
    ASSERT_TRUE(BuildGexnetConfigBlob(hardware, &format, block, &blob));
    const std::size_t size = 20 + 57 * 16 + 4 * 56;
    ASSERT_EQ(blob.size(), size);

    Bytes expected(size, 0);
    std::copy_n(block.begin(), 16, expected.begin());
    // These words replace what was just copied, so they must be written after the header. Word 8
    // becomes 125 although the format was requested with version 120.
    PutWord(expected, 2, static_cast<std::uint16_t>(size));
    PutWord(expected, 8, 125);
    PutWord(expected, 14, 0);
    for (std::size_t pin = 0; pin < 57; ++pin) {
        // Both fields stay 16 zero bytes and the later pins do not move up: pin 3 still starts at
        // 20 + 48 = 68.
        if (pin == 1 || pin == 2)
            continue;
        std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(PinRecord(pin)), 12,
                    expected.begin() + static_cast<std::ptrdiff_t>(20 + 16 * pin));
    }
    for (std::size_t speed = 0; speed < 4; ++speed) {
        std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(SpeedRecord(speed)), 52,
                    expected.begin() + static_cast<std::ptrdiff_t>(20 + 57 * 16 + 56 * speed));
    }
    // Must come last: the CRC covers everything behind itself, including the size word and the
    // zero filling.
    PutWord(expected, 0, CalcCrc16Words(expected.data() + 2, static_cast<int>(size - 2), 0xFFFF));
    EXPECT_EQ(blob, expected);
    EXPECT_EQ(Word(blob, 4), 3);
    EXPECT_EQ(Word(blob, 6), 4321); // the serial number is kept
    EXPECT_NE(Word(blob, 0), 0);
}

TEST(BuildGexnetConfigBlob, NarrowFieldsTakeTheFirstBytesOfEachRecord)
{
    const HardwareTypeInfo* hardware = GetHardwareInfo(1); // GEX: 36 pins, 2 speed inputs
    const Bytes block = DeviceBlock(1);
    const GexnetConfigFormat format = Format(16, 6, 10);
    Bytes blob;
    ASSERT_TRUE(BuildGexnetConfigBlob(hardware, &format, block, &blob));
    ASSERT_EQ(blob.size(), 16u + 36 * 6 + 2 * 10);
    // With 6-byte fields pin 35 lies at 226 to 231; the second speed field starts at 242 and runs
    // to the end at 252.
    EXPECT_TRUE(std::equal(blob.begin() + 16 + 6 * 35, blob.begin() + 16 + 6 * 36,
                           block.begin() + static_cast<std::ptrdiff_t>(PinRecord(35))));
    EXPECT_TRUE(std::equal(blob.begin() + 16 + 36 * 6 + 10, blob.end(),
                           block.begin() + static_cast<std::ptrdiff_t>(SpeedRecord(1))));
}

TEST(BuildGexnetConfigBlob, OddSizeGetsCrcZero)
{
    const HardwareTypeInfo* hardware = GetHardwareInfo(1);
    const Bytes block = DeviceBlock(1);
    const GexnetConfigFormat format = Format(17, 12, 52); // 17 + 36 * 12 + 2 * 52: odd
    Bytes blob;
    ASSERT_TRUE(BuildGexnetConfigBlob(hardware, &format, block, &blob));
    ASSERT_EQ(blob.size() % 2, 1u);
    // The build succeeds with 553 bytes, so a true result does not promise a computed CRC.
    EXPECT_EQ(Word(blob, 0), 0);
    EXPECT_EQ(blob[16], 0); // past the copied header
}

// A block too short for the records its hardware type has, and a hardware
// record with more pins or speed inputs than a device block holds, are
// refused before anything is read; the exact-sized buffers let the sanitizer
// see an overrun.
TEST(BuildGexnetConfigBlob, RefusesBlocksThatDoNotHoldTheRecords)
{
    const HardwareTypeInfo* hardware = GetHardwareInfo(3);
    const GexnetConfigFormat format = Format(16, 12, 52);
    // The fourth speed record ends at 12764; a block of 12763 bytes is refused.
    Bytes shortBlock(SpeedRecord(4) - 1, 1);
    Bytes blob;
    EXPECT_FALSE(BuildGexnetConfigBlob(hardware, &format, shortBlock, &blob));
    // Every byte is 1, which makes the type word 0x0101. The block is accepted all the same, so
    // the build goes by the hardware record passed in and does not compare the two types.
    Bytes justEnough(SpeedRecord(4), 1);
    EXPECT_TRUE(BuildGexnetConfigBlob(hardware, &format, justEnough, &blob));

    HardwareTypeInfo tooManyPins = *hardware;
    tooManyPins.PinCount = 58;
    HardwareTypeInfo tooManySpeeds = *hardware;
    tooManySpeeds.SpeedInputCount = 5;
    HardwareTypeInfo negative = *hardware;
    negative.PinCount = -1;
    const Bytes block = DeviceBlock(3);
    blob.clear();
    EXPECT_FALSE(BuildGexnetConfigBlob(&tooManyPins, &format, block, &blob));
    EXPECT_FALSE(BuildGexnetConfigBlob(&tooManySpeeds, &format, block, &blob));
    EXPECT_FALSE(BuildGexnetConfigBlob(&negative, &format, block, &blob));
    EXPECT_TRUE(blob.empty());
}

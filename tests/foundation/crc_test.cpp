/*
 * Compares the CRC-32 and CRC-16 routines with fixed check values and with slow bit-by-bit
 * versions written inside the tests. The CRC-32 update call passes a raw running value in and out,
 * which lets a buffer be fed in pieces, while the one-shot call also inverts the result. The
 * CRC-16 calls take their start value as an argument and invert nothing. Repeatable pseudo-random
 * buffers feed the long comparisons, so a failure comes back with the same bytes.
 */
#include "foundation/crc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
const std::string kCheck = "123456789";

// The fixed seed and wrapping 32-bit unsigned arithmetic give the same bytes on each run. Bits 16
// to 23 are taken because the low bits of such a generator repeat after short periods.
std::vector<unsigned char> RandomBytes(std::size_t count)
{
    std::vector<unsigned char> data(count);
    std::uint32_t seed = 12345;
    for (unsigned char& byte : data) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<unsigned char>(seed >> 16);
    }
    return data;
}
} // namespace

TEST(Crc32, CheckValuesAndEmptyInput)
{
    EXPECT_EQ(CalcCrc32(kCheck.data(), 9), 0xCBF43926u);
    // With no bytes, the all-ones start value is only inverted, which gives 0.
    EXPECT_EQ(CalcCrc32(kCheck.data(), 0), 0u);
    // A negative length counts as nothing to do: the running value comes back unchanged.
    EXPECT_EQ(UpdateCrc32(0x1234u, kCheck.data(), -5), 0x1234u);
}

TEST(Crc32, PiecewiseEqualsWhole)
{
    std::vector<unsigned char> data(1000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 7 + 3);
    std::uint32_t v = UpdateCrc32(0xFFFFFFFFu, data.data(), 333);
    // The second call continues from the raw value of the first, 333 + 667 = 1000 bytes. Inversion
    // belongs once at the very end, so ~v is compared; inverting between the pieces would give
    // another checksum.
    v = UpdateCrc32(v, data.data() + 333, 667);
    EXPECT_EQ(~v, CalcCrc32(data.data(), 1000));
}

// Long runs take the folded path where the processor has it: every length
// around its 64-byte start and 16-byte steps, at every alignment, from a
// running value, must give the bit-by-bit answer.
TEST(Crc32, LongRunsMatchTheBitwiseDefinition)
{
    // Low bit first with the reversed polynomial, and no inversion before or after, so it answers
    // UpdateCrc32 and not CalcCrc32.
    const auto bitwise = [](std::uint32_t value, const unsigned char* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            value ^= p[i];
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 1u) != 0 ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        }
        return value;
    };
    const std::vector<unsigned char> data = RandomBytes(5000);
    // Offsets are 0, 5, 10 and 15. The furthest read ends at 15 + 4111 = 4126, inside the 5000
    // bytes.
    for (std::size_t offset = 0; offset < 16; offset += 5) {
        for (std::size_t n : {63u, 64u, 65u, 79u, 80u, 95u, 127u, 128u, 129u, 1000u, 4096u + 15u}) {
            for (std::uint32_t start : {0xFFFFFFFFu, 0u, 0x89ABCDEFu})
                EXPECT_EQ(UpdateCrc32(start, data.data() + offset, static_cast<int>(n)),
                          bitwise(start, data.data() + offset, n))
                    << offset << " " << n << " " << start;
        }
    }
}

TEST(Crc16, CheckValues)
{
    EXPECT_EQ(CalcCrc16(kCheck.data(), 9, 0xFFFF), 0x29B1);
    EXPECT_EQ(CalcCrc16(kCheck.data(), 9, 0), 0x31C3);
    EXPECT_EQ(CalcCrc16(kCheck.data(), 0, 0xABCD), 0xABCD);
}

TEST(Crc16, WordsFeedHighByteFirst)
{
    // Each pair is a little-endian word: 0x32, 0x31 is 0x3132, whose high byte 0x31 goes in first.
    const unsigned char swapped[] = {0x32, 0x31, 0x34, 0x33};
    const unsigned char plain[] = {0x31, 0x32, 0x33, 0x34};
    EXPECT_EQ(CalcCrc16Words(swapped, 4, 0xFFFF), CalcCrc16(plain, 4, 0xFFFF));
    // An odd length gives 0, not the start value.
    EXPECT_EQ(CalcCrc16Words(swapped, 3, 0xFFFF), 0);
    EXPECT_EQ(CalcCrc16Words(swapped, 1, 0xFFFF), 0);
}

// Runs go in several bytes at a time: every length around the step, at
// several alignments, from several running values, must give the
// bit-by-bit answer, bytes in order and words high byte first.
TEST(Crc16, RunsMatchTheBitwiseDefinition)
{
    const auto bitwise = [](std::uint16_t value, const unsigned char* p, std::size_t n, bool words) {
        for (std::size_t i = 0; i < n; ++i) {
            // i ^ 1 swaps the bytes of each pair (0 with 1, 2 with 3), so n must be even or the
            // last step reads past the run.
            const unsigned char byte = words ? p[i ^ 1] : p[i];
            // Unlike CRC-32, the byte enters at the top and bits leave from the high end.
            value = static_cast<std::uint16_t>(value ^ (byte << 8));
            for (int bit = 0; bit < 8; ++bit)
                value = static_cast<std::uint16_t>((value & 0x8000) != 0 ? (value << 1) ^ 0x1021 : value << 1);
        }
        return value;
    };
    const std::vector<unsigned char> data = RandomBytes(3000);
    for (std::size_t offset = 0; offset < 8; offset += 3) {
        for (std::size_t n = 0; n <= 40; ++n) {
            for (std::uint16_t start : {0xFFFF, 0x0000, 0x1D0F}) {
                EXPECT_EQ(CalcCrc16(data.data() + offset, static_cast<int>(n), start),
                          bitwise(start, data.data() + offset, n, false))
                    << offset << " " << n << " " << start;
                if (n >= 2 && n % 2 == 0) {
                    EXPECT_EQ(CalcCrc16Words(data.data() + offset, static_cast<int>(n), start),
                              bitwise(start, data.data() + offset, n, true))
                        << offset << " " << n << " " << start;
                }
            }
        }
    }
    EXPECT_EQ(CalcCrc16(data.data(), 2999, 0xFFFF), bitwise(0xFFFF, data.data(), 2999, false));
    EXPECT_EQ(CalcCrc16Words(data.data(), 2998, 0xFFFF), bitwise(0xFFFF, data.data(), 2998, true));
}

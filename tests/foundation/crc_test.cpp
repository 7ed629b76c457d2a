#include "foundation/crc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
const std::string kCheck = "123456789";
}

TEST(Crc32, CheckValuesAndEmptyInput)
{
    EXPECT_EQ(CalcCrc32(kCheck.data(), 9), 0xCBF43926u);
    EXPECT_EQ(CalcCrc32(kCheck.data(), 0), 0u);
    EXPECT_EQ(UpdateCrc32(0x1234u, kCheck.data(), -5), 0x1234u);
}

TEST(Crc32, PiecewiseEqualsWhole)
{
    std::vector<unsigned char> data(1000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 7 + 3);
    std::uint32_t v = UpdateCrc32(0xFFFFFFFFu, data.data(), 333);
    v = UpdateCrc32(v, data.data() + 333, 667);
    EXPECT_EQ(~v, CalcCrc32(data.data(), 1000));
}

TEST(Crc16, CheckValues)
{
    EXPECT_EQ(CalcCrc16(kCheck.data(), 9, 0xFFFF), 0x29B1);
    EXPECT_EQ(CalcCrc16(kCheck.data(), 9, 0), 0x31C3);
    EXPECT_EQ(CalcCrc16(kCheck.data(), 0, 0xABCD), 0xABCD);
}

TEST(Crc16, WordsFeedHighByteFirst)
{
    const unsigned char swapped[] = {0x32, 0x31, 0x34, 0x33};
    const unsigned char plain[] = {0x31, 0x32, 0x33, 0x34};
    EXPECT_EQ(CalcCrc16Words(swapped, 4, 0xFFFF), CalcCrc16(plain, 4, 0xFFFF));
    EXPECT_EQ(CalcCrc16Words(swapped, 3, 0xFFFF), 0);
    EXPECT_EQ(CalcCrc16Words(swapped, 1, 0xFFFF), 0);
}

#include "foundation/support_routines.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <vector>

namespace {

TEST(BaudRates, ElevenStandardRatesInListOrder)
{
    const std::vector<std::int32_t> expected = {1200,  2400,  4800,  8192,  9600, 10472,
                                                19200, 31250, 38400, 57600, 115200};
    const auto rates = GetStandardBaudRates();
    EXPECT_EQ(std::vector<std::int32_t>(rates.begin(), rates.end()), expected);
    EXPECT_EQ(GetBaudRateCount(), 11);
}

TEST(ScaleByPowerOfTen, ScalesAndRefusesOverflow)
{
    constexpr std::int32_t kUntouched = 4242;
    struct Case {
        std::int32_t value;
        std::int32_t exponent;
        int status;
        std::int32_t result;
    };
    const Case cases[] = {
        {5, 9, 1, kUntouched},
        {2, 9, 0, 2000000000},
        {-2, 9, 0, -2000000000},
        {-3, 9, 1, kUntouched},
        {12345, -2, 0, 123},
        {-12345, -2, 0, -123},
        {7, -10, 0, 0},
        {7, -9, 0, 0},
        {7, 10, 1, kUntouched},
        {0, 10, 0, 0},
        {0, 3, 0, 0},
        {42, 0, 0, 42},
        {214748364, 1, 0, 2147483640},
        {214748365, 1, 1, kUntouched},
        {std::numeric_limits<std::int32_t>::min(), 0, 0, std::numeric_limits<std::int32_t>::min()},
        {std::numeric_limits<std::int32_t>::min(), 1, 1, kUntouched},
        {std::numeric_limits<std::int32_t>::max(), -9, 0, 2},
    };
    for (const Case& c : cases) {
        std::int32_t result = kUntouched;
        EXPECT_EQ(ScaleByPowerOfTen(result, c.value, c.exponent), c.status)
            << c.value << " e" << c.exponent;
        EXPECT_EQ(result, c.result) << c.value << " e" << c.exponent;
    }
}

void Put16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value)
{
    bytes[offset] = static_cast<std::uint8_t>(value);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

TEST(CheckItemModeCompatible, FormatDecidesTheItemLengths)
{
    struct Case {
        std::int16_t format;
        std::uint16_t length;
        bool compatible;
    };
    const Case cases[] = {
        {0, 4, true},  {0, 3, false}, {0, 5, false}, {1, 4, false}, {1, 5, true},
        {1, 8, true},  {1, 9, false}, {4, 0, true},  {4, 100, true}, {2, 4, false},
        {-1, 4, false},
    };
    std::vector<std::uint8_t> area(7682, 0);
    std::vector<std::uint8_t> item(8, 0);
    for (const Case& c : cases) {
        Put16(area, 7680, static_cast<std::uint16_t>(c.format));
        Put16(item, 6, c.length);
        EXPECT_EQ(CheckItemModeCompatible(area, item), c.compatible)
            << "format " << c.format << " length " << c.length;
    }
}

TEST(CheckItemModeCompatible, ShortRecordsAreRefused)
{
    std::vector<std::uint8_t> area(7681, 0);
    std::vector<std::uint8_t> item(8, 0);
    EXPECT_THROW(CheckItemModeCompatible(area, item), std::out_of_range);
    area.resize(7682);
    item.resize(7);
    EXPECT_THROW(CheckItemModeCompatible(area, item), std::out_of_range);
}

TEST(HasMultipleEntries, SignedCountAboveOne)
{
    std::vector<std::uint8_t> record(108, 0);
    for (auto [count, expected] : {std::pair{0, false}, {1, false}, {2, true}, {300, true},
                                   {-5, false}, {0x8000, false}}) {
        Put16(record, 106, static_cast<std::uint16_t>(count));
        EXPECT_EQ(HasMultipleEntries(record), expected) << count;
    }
    EXPECT_THROW(HasMultipleEntries(std::vector<std::uint8_t>(107, 0)), std::out_of_range);
}

} // namespace

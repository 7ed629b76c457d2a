/*
 * Checks that the scaling stored in a 20-byte channel record lets integer arithmetic show the same
 * value as the program's own conversion. Each case lists one channel in a default dictionary,
 * resets the document's filer to it, calls SetChannelScaling and compares the stored fields, then
 * sweeps the 16-bit raw range. A separate test looks up a channel that is in no dictionary.
 */
#include "channels/dictionary/channel_list_filer.h"
#include "channels/units/display_units.h"
#include "channels/units/scaled_decimal.h"
#include "config/document/device_config_helper_t.h"
#include "config/document/device_config_t.h"
#include "tests/channels/channel_test_support.h"
#include "tests/config/document/document_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>

namespace {

// One row of the table. The logger value is raw * Multiplier / Divisor + Offset, counted in steps
// of 10^-Places: with 9, 5 and 320 a raw 250 (25.0 C) gives 450 + 320 = 770, shown as 77.0 F.
struct ScalingCase {
    const char* What;
    std::int16_t DataType;
    std::int16_t ChannelUnit;
    std::int16_t Exponent; // of the raw value against the type's base unit
    std::int16_t Unit;     // shown in
    std::int16_t Places;
    // False where a term is too large for its field: the kelvin offset is 2730 at one place but
    // would be 273000 at three. The three terms below are then not compared and stand as 0.
    bool Fits;
    std::int16_t Multiplier;
    std::int16_t Divisor;
    std::int16_t Offset;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ScalingCase.
void PrintTo(const ScalingCase& c, std::ostream* os)
{
    *os << c.What;
}

// Members are built in declared order and destroyed in reverse, so m_defaults outlives Document,
// whose filer is given its address.
class ChannelScaling : public ::testing::TestWithParam<ScalingCase> {
protected:
    ChannelScaling()
    {
        CHANNEL_LIST_ENTRY entry = chantest::Entry(kChannel, "Value");
        entry.DataType = GetParam().DataType;
        entry.Units = GetParam().ChannelUnit;
        entry.DecimalExponent = GetParam().Exponent;
        // The entry has to be in the defaults before the document's filer is reset to them below.
        m_defaults.GetChannelList()->AddChannel(entry);
        Document.SetChannelListFiler(new CChannelListFiler(&m_defaults), true);
        Document.GetChannelListFiler()->ResetToParent();
    }

    static std::int16_t Field(const std::uint8_t* record, int offset)
    {
        // Copying the bytes avoids reading a 16-bit value through a cast pointer into a byte
        // array.
        std::int16_t value = 0;
        std::memcpy(&value, record + offset, 2);
        return value;
    }

    static constexpr std::int16_t kChannel = 300;
    // Before the filer below: it must not ask for a master file.
    struct QuietFilers {
        QuietFilers() { doctest_support::QuietChannelFilers(); }
    } m_quiet;
    CChannelListFiler m_defaults {nullptr};
    CDeviceConfigT<Dev_WFT> Document;
};

TEST_P(ChannelScaling, TheLoggerShowsWhatTheProgramShows)
{
    const ScalingCase& c = GetParam();
    std::uint8_t record[20];
    // A non-zero fill tells bytes that were left alone from bytes that were written as 0.
    std::memset(record, 0xEE, sizeof record);
    std::memcpy(record, &kChannel, 2);
    // Unit and places are stored even when the scaling is refused, which is why their checks stand
    // before the early return.
    ASSERT_EQ(Document.GetHelperT()->SetChannelScaling(record, c.Unit, c.Places), c.Fits);
    EXPECT_EQ(Field(record, 18), c.Unit);
    EXPECT_EQ(Field(record, 16), c.Places);
    // Negative places are held at 0 here while offset 16 keeps the sign: -1 place gives 0 at 10
    // and -1 at 16.
    EXPECT_EQ(Field(record, 10), std::max<std::int16_t>(c.Places, 0));
    EXPECT_EQ(record[2], 0xEE) << "reserved bytes stay";
    EXPECT_EQ(record[14], 0xEE);
    if (!c.Fits)
        return;
    EXPECT_EQ(Field(record, 12), 1);
    EXPECT_EQ(Field(record, 4), c.Multiplier);
    EXPECT_EQ(Field(record, 6), c.Divisor);
    EXPECT_EQ(Field(record, 8), c.Offset);

    const UNITS_INFO unit = DisplayUnits::FindUnitsInfo(c.DataType, c.Unit);
    const double loggerStep = std::pow(10.0, -c.Places);
    // The counter is wider than the raw value, since a 16-bit one could never pass 32767 and end
    // the loop.
    for (std::int32_t raw = -32768; raw <= 32767; ++raw) {
        std::int16_t mantissa = 0;
        std::int16_t exponent = 0;
        if (!RawToMantissa16(static_cast<std::int16_t>(raw), unit, c.Exponent, mantissa, exponent))
            continue;
        const double shown = mantissa * std::pow(10.0, exponent);
        // Division cuts toward zero, so raw -1 at 9/5 gives -1. The largest product, 32768 * 3281,
        // still fits 32 bits.
        const std::int32_t logger = raw * c.Multiplier / c.Divisor + c.Offset;
        // One unit of the coarser of the two last places.
        const double tolerance = std::max(loggerStep, std::pow(10.0, exponent)) * (1 + 1e-9);
        // The tiny extra factor in the tolerance absorbs rounding in the powers of ten.
        ASSERT_LE(std::abs(logger * loggerStep - shown), tolerance) << c.What << ", raw " << raw;
    }
}

// Data types: 0 temperature (C, F, K), 2 time (ms 1, s 2), 3 length (m 2, ft 6).
INSTANTIATE_TEST_SUITE_P(
    Units, ChannelScaling,
    ::testing::Values(ScalingCase {"0.1 C in F, 1 place", 0, 0, -1, 1, 1, true, 9, 5, 320},
                      ScalingCase {"0.1 C in K, 1 place", 0, 0, -1, 2, 1, true, 1, 1, 2730},
                      ScalingCase {"mm in ft, 2 places", 3, 0, -3, 6, 2, true, 3281, 10000, 0},
                      ScalingCase {"whole m in ft, 1 place", 3, 2, 0, 6, 1, true, 3281, 100, 0},
                      ScalingCase {"ms in s, 2 places", 2, 1, -3, 2, 2, true, 1, 10, 0},
                      ScalingCase {"ms in ms, -1 place", 2, 1, -3, 1, -1, true, 1, 10, 0},
                      ScalingCase {"0.01 C in K, 3 places: the offset", 0, 0, -2, 2, 3, false, 0, 0, 0},
                      ScalingCase {"ms in s, 12 places: the power of ten", 2, 1, -3, 2, 12, false, 0, 0, 0}));

TEST(ChannelScalingLookup, AChannelTheDictionaryDoesNotListHasNoScaling)
{
    doctest_support::QuietChannelFilers();
    CChannelListFiler defaults {nullptr};
    CDeviceConfigT<Dev_WFT> document;
    document.SetChannelListFiler(new CChannelListFiler(&defaults), true);
    document.GetChannelListFiler()->ResetToParent();
    std::uint8_t record[20] = {};
    // Channel 77 is in neither filer, as the defaults were left empty.
    record[0] = 77;
    EXPECT_FALSE(document.GetHelperT()->SetChannelScaling(record, 0, 2));
    // The places are stored although the lookup fails; offset 12, which holds 1 after a success,
    // stays 0.
    EXPECT_EQ(record[16], 2);
    EXPECT_EQ(record[12], 0);
}

} // namespace

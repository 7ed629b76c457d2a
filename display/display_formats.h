#pragma once

#include <array>
#include <cstdint>
#include <string>

// The ways the dash display shows a value, indexed by the format field of a
// display item.
struct DisplayFormat {
    const char* Text;
    // Offered for every channel; otherwise only for Time channels whose
    // decimal exponent is TimeExponent.
    bool Any;
    std::int16_t TimeExponent;
    bool Never;
};

enum eDISPLAY_FORMAT : std::int16_t {
    DISPLAY_FORMAT_DECIMAL = 0,
    DISPLAY_FORMAT_DP_REMOVAL = 1,
    DISPLAY_FORMAT_M_SS_H = 2,
    DISPLAY_FORMAT_SS_HH = 3,
    DISPLAY_FORMAT_MM_SS = 4,
    DISPLAY_FORMAT_HH_MM = 5,
    DISPLAY_FORMAT_H_MM_S = 6,
    DISPLAY_FORMAT_OMIT_MSD = 7,
    DISPLAY_FORMAT_CLEAR = 8,
};

inline constexpr std::array<DisplayFormat, 9> DISPLAY_FORMATS = {{
    {"Decimal", true, 0, false},
    {"Decimal (DP Removal)", true, 0, false},
    {"M:SS.H", false, -2, false},
    {"SS.HH", false, -2, false},
    {"MM.SS", false, 0, false},
    {"HH.MM", false, 0, false},
    {"H.MM.S", false, 0, false},
    {"Decimal (Omit MSD)", true, 0, false},
    {"Clear", false, 0, true},
}};

constexpr std::int32_t kTimeDataType = 2;

// Whether format index fits a channel of the data type and decimal exponent.
bool IsDisplayFormatOffered(std::size_t index, std::int32_t dataType, std::int16_t decimalExponent);

// The digits a numeric position (0 top, 1 left, 2 right) can show.
std::string NumericDigitPattern(int position);

// The digits of a value in an alpha line, by the number of values beside it.
inline constexpr std::array<const char*, 3> ALPHA_DIGIT_PATTERNS = {"99999", "9999", "999"};

// The largest value a field of the digit pattern shows in the format with
// the decimal places; colon puts ':' rather than '.' after the minutes of
// the clock formats.
std::string MaxValueText(const std::string& pattern, std::int32_t format, std::int32_t decimals, bool colon);

#pragma once

#include <cstdint>
#include <string>

// One unit of one data type: a value b in the type's base unit reads, in this
// unit, as b * Multiplier / Divisor * 10^Exponent + Offset.
struct UNITS_INFO {
    std::int16_t Id = 0;
    std::string Name = "none";
    std::string Abbreviation;
    std::int16_t Multiplier = 0;
    std::int16_t Divisor = 1;
    std::int16_t Offset = 0;
    std::int16_t Exponent = 0;

    // The default record is what an abbreviation search gives when nothing
    // matches; no table row has a zero multiplier.
    bool IsDefault() const { return *this == UNITS_INFO(); }

    // True when the unit converts exactly like the base unit of its type.
    bool HasBaseScaling() const
    {
        return Multiplier == 1 && Divisor == 1 && Offset == 0 && Exponent == 0;
    }

    bool operator==(const UNITS_INFO& other) const = default;
};

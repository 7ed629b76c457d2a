#pragma once

#include "channels/units/units_info.h"

#include <cstdint>
#include <optional>
#include <string>

// The unit lookups and step arithmetic the CAN database import and export
// share: a channel of data type t, decimal exponent e, shown in unit u, has
// StepsPerUnit(u, e) raw steps to one unit of u.

// The bit the mask's lowest set bit is (0 for an empty mask).
int MaskShift(std::uint32_t mask);

// The unit of the data type with the id; none for a type the tables lack.
std::optional<UNITS_INFO> UnitsOf(std::int32_t dataType, std::int16_t unit);

// The unit of the data type written like the text (UTF-8): exactly, else
// ignoring case, else as the dictionary spells a CAN database's spelling.
std::optional<UNITS_INFO> MatchUnit(std::int32_t dataType, const std::string& given);

// The data type's base unit's abbreviation ("" for a type the tables lack).
std::string BaseUnitAbbreviation(std::int32_t dataType);

// Raw channel steps per unit of the display value: a display value d is
// the channel's raw (d - Offset) x k.
double StepsPerUnit(const UNITS_INFO& units, std::int16_t decimalExponent);

// A number as the reports write it: up to 10 significant digits.
std::string DoubleText(double value);

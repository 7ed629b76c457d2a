#pragma once

#include <string>

// Appends the number as Qt's text stream writes a double by default (six
// significant digits, the shorter of fixed and exponent forms, halves
// rounded away from zero, negative zero as "0"): the SVG generator's
// numbers, without a string per number.
void AppendSvgNumber(std::string& out, double value);

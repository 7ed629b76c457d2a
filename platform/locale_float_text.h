#pragma once

#include <string>

// Reads a floating-point number as users type it: blanks around it, an
// optional sign, digits with at most one locale decimal separator, an optional
// exponent (E or e, optional sign, digits). No thousands separators. Raises
// EConvertError "'<text>' is not a valid floating point value" otherwise, and
// for numbers beyond the range of a double.
double LocaleTextToDouble(const std::string& text);

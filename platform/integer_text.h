#pragma once

#include "platform/conversion_errors.h"

#include <string>

// The 32-bit integer of a decimal text: an optional sign and digits, nothing
// else. Raises EConvertError "'<text>' is not a valid integer value" for any
// other text, including one whose value does not fit in 32 bits.
int StrToInt(const std::string& text);
// The same, giving the default value instead of raising.
int StrToIntDef(const std::string& text, int defaultValue);

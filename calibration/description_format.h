#pragma once

#include <string>

// printf-style into at most 1023 characters, as every calibration
// description is.
std::string FormatDescription(const char* format, ...) __attribute__((format(printf, 1, 2)));

/*
 * Formats into a fixed stack buffer: vsnprintf cuts longer text but still terminates it, and a
 * formatting error gives an empty string.
 */
#include "calibration/description_format.h"

#include <cstdarg>
#include <cstdio>

std::string FormatDescription(const char* format, ...)
{
    char buffer[1024];
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return written < 0 ? std::string() : std::string(buffer);
}

#pragma once

#include <cstdarg>
#include <cstddef>

// Trace output for the service's developers: sent to standard error while
// QRN_DISCOVERY_TRACE is set, else dropped. No line break is added; output
// longer than the buffer is cut to its size less the terminator.
namespace qrn {

inline constexpr std::size_t kDebugTraceBufferSize = 1024;

void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugTraceW(const wchar_t* format, ...);
void DebugTraceV(const char* format, va_list args);
void DebugTraceVW(const wchar_t* format, va_list args);

} // namespace qrn

/*
 * Formats a trace into a fixed stack buffer and writes it to standard error in one piece. The
 * variadic functions only wrap the va_list ones, which check the environment first, so a disabled
 * trace costs no formatting. Wide text is converted to UTF-8 before it goes out.
 */
#include "service/common/debug_trace.h"

#include "service/common/text_conversion.h"
#include "service/common/write_fully.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <unistd.h>

namespace qrn {

namespace {

bool TraceEnabled()
{
    // Looked up anew for each trace; a variable set to an empty text counts as off.
    const char* value = std::getenv("QRN_DISCOVERY_TRACE");
    return value && *value;
}

// One write per trace, so lines of different threads do not interleave.
void Emit(const char* text, std::size_t length)
{
    WriteFully(STDERR_FILENO, text, length);
}

} // namespace

void DebugTraceV(const char* format, va_list args)
{
    if (!TraceEnabled())
        return;
    char buffer[kDebugTraceBufferSize];
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (length < 0)
        return;
    // vsnprintf returns the length the full text would need: for 3000 only the 1023 characters in
    // the buffer are sent.
    Emit(buffer, std::min(std::size_t(length), sizeof buffer - 1));
}

void DebugTraceVW(const wchar_t* format, va_list args)
{
    if (!TraceEnabled())
        return;
    wchar_t buffer[kDebugTraceBufferSize] = {};
    // On overflow the C library fills the buffer but leaves it unterminated.
    if (std::vswprintf(buffer, kDebugTraceBufferSize, format, args) < 0)
        buffer[kDebugTraceBufferSize - 1] = L'\0';
    const std::size_t length = std::wcslen(buffer);
    // UTF-8 takes at most four bytes a character, so 1023 characters need no more than 4092 bytes.
    char narrow[kDebugTraceBufferSize * 4];
    Emit(narrow, EncodeUtf8(buffer, length, narrow));
}

void DebugTrace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    DebugTraceV(format, args);
    va_end(args);
}

void DebugTraceW(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    DebugTraceVW(format, args);
    va_end(args);
}

} // namespace qrn

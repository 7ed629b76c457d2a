#include "foundation/diagnostic_sink.h"

#include <cstdarg>
#include <cstdio>

void LogDiagnostic(IDiagnosticSink* sink, int level, const char* format, ...)
{
    if (!sink)
        return;
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(again);
    sink->AddFeed(level, text);
}

#pragma once

#include <string>

// Receives the findings of the hardware checks: level 1 an error, level 2 a
// progress line. The build's feedback collector is one.
class IDiagnosticSink {
public:
    virtual ~IDiagnosticSink() = default;
    virtual void AddFeed(int level, const std::string& text) = 0;
};

// printf-style; the text has no length limit. Does nothing without a sink.
void LogDiagnostic(IDiagnosticSink* sink, int level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

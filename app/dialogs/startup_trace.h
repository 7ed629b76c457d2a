#pragma once

#include <QString>

struct PromptRequest;

// An account of what the program decides while it starts and ends, written
// to standard error for checks of whole runs. It is on only when the
// environment variable KVR_STARTUP_TRACE is "1"; then every modal prompt is
// written there too and answered with its default button, so that a run
// without a screen goes on.

bool StartupTraceEnabled();
// One line, "kvr-trace: " and the text; nothing when the trace is off.
void StartupTrace(const QString& line);
// Installs the answering prompt seam when the trace is on.
void InstallStartupTracePrompts();
// The prompt on one trace line.
void TracePrompt(const PromptRequest& request);
// The answer of the request's default button.
int DefaultAnswer(const PromptRequest& request);

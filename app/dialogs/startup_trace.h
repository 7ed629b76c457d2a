#pragma once

#include <QString>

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

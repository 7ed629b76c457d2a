#pragma once

#include "logging/logging_retrieve.h"

// The logging services in use. Until the retrieval is installed, the
// stand-in says it is not available and answers failure.

// The services in use: the installed ones, else the stand-in.
ILoggingServices& GetLoggingServices();
// Installs services (not owned; null brings back the stand-in) and returns the previous ones.
ILoggingServices* SetLoggingServices(ILoggingServices* services);
// Installs the KVR logger's logging services with the shell's password
// checks, retrieval options and not-available texts.
void InstallLoggingServices();

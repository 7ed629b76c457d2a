#pragma once

#include "logging/logging_retrieve.h"

// The logging services in use: the KVR logger's retrieval with the shell's
// password checks, retrieval options and messages; tests may install fakes.

// The services in use: the installed ones, else the program's own.
ILoggingServices& GetLoggingServices();
// Installs services (not owned; null brings back the program's own) and returns the previous ones.
ILoggingServices* SetLoggingServices(ILoggingServices* services);

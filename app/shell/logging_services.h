#pragma once

#include "logging/logging_retrieve.h"

// The program's logging services: the KVR logger's retrieval with the
// shell's password checks, retrieval options and messages. The main window
// runs with them unless a test gives fakes.
ILoggingServices& ProgramLoggingServices();

#pragma once

#include <pthread.h>

namespace qrn {

// Names a thread for debuggers and the process tables; the system keeps the
// first 15 bytes. Never fails visibly.
void SetThreadName(pthread_t thread, const char* name);
void SetCurrentThreadName(const char* name);

} // namespace qrn

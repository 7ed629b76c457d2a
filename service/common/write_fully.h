#pragma once

#include <cstddef>

namespace qrn {

// Writes every byte, going on after interruptions; false on the first error.
// Safe inside a signal handler: it only calls write().
bool WriteFully(int fd, const char* data, std::size_t length);

} // namespace qrn

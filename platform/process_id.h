#pragma once

#include <cstdint>

// The system's number of the running program's process.
std::uint32_t CurrentProcessId();

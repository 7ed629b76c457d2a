#pragma once

#include <cstdint>

// The system's number of the running program's process.
std::uint32_t CurrentProcessId();
// The user the program runs as.
std::uint32_t CurrentUserId();
// Whether a process of that number runs, one of another user included.
bool ProcessIsRunning(std::uint32_t id);

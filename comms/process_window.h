#pragma once

#include <cstdint>
#include <string>

// The title of a window of another process, to name the program that holds
// the CAN interface. The desktop gives no portable way to find or flash
// another program's windows, so none is ever found and callers show their
// plain text.
bool FindProcessWindowTitle(std::uint32_t processId, std::string& title);

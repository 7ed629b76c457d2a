#pragma once

#include <string>

// Message texts for system and socket error codes (8-bit texts).

// The constant text of the socket error table's row for the code, or nullptr.
const char* SocketErrorText(int code);

// Never empty: the socket table's text, else the system's own text for the
// code (ending with its line break), else "Unknown system error <code>".
std::string SystemErrorText(int code);

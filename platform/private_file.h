#pragma once

#include <string>

// Files of the user's alone that hand a secret (a key, known hosts) to
// another program. Their names are the system's own bytes, as the programs
// given them take them.

// The user's own memory-backed folder ($XDG_RUNTIME_DIR) with a delimiter
// at its end; "" when it is not set or the user cannot write it.
std::string PrivateRuntimeFolder();

enum class PrivateFileResult {
    Written,
    NoName,     // no new file could be made from the pattern
    NotPrivate, // its permissions could not be narrowed to the user's own
    NotWritten, // the bytes did not all reach it
};

// Makes a new file from the pattern, whose last six characters "XXXXXX"
// the system replaces to make the name free (the pattern becomes the name),
// readable and writable by the user alone, and writes the bytes to it. A
// failure leaves no file behind.
PrivateFileResult WritePrivateFile(std::string& pattern, const std::string& bytes);
void RemovePrivateFile(const std::string& name);

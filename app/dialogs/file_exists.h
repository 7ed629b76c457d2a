#pragma once

#include <string>

// Whether a file or folder is there at the program path.
bool ProgramFileExists(const std::string& path);

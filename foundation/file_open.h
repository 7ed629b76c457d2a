#pragma once

#include "platform/file_handle.h"

#include <istream>
#include <memory>
#include <string>

// The one way the program opens a file for reading. Only a regular file is
// opened: a folder, pipe, device or socket is refused before it is opened,
// so a pipe cannot hold the program and a device sees no open. Paths are
// the program's 8-bit path texts.

// The file as a binary stream. Raises EFileNotFound ("File not found - "
// name) when there is no such file, EFileCantRead ("Cannot open file for
// read - " name, then the reason) when it is there but cannot be read.
std::unique_ptr<std::istream> OpenFileForRead(const std::string& fileName);
// The same as an open file of the system.
FileHandle OpenFileHandleForRead(const std::string& fileName);
// An existing regular file for reading and writing in place, with the same
// refusals.
std::unique_ptr<std::iostream> OpenFileForUpdate(const std::string& fileName);

// The exception OpenFileForRead raises for a system error code of the open.
[[noreturn]] void RaiseFileOpenError(const std::string& fileName, int errorCode);

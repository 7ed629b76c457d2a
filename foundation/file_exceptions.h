#pragma once

#include "platform/exception.h"

#include <cstdint>
#include <string>

// Failures of the program's own file formats and of system calls. File names
// and details are 8-bit texts, joined into the message exactly as they are.

// A short read or a structural fault in a file.
class EFileFormat : public Exception {
public:
    EFileFormat();
    explicit EFileFormat(const std::string& fileName);
    EFileFormat(const std::string& fileName, const std::string& detail);
};

// An I/O failure while reading a working file.
class EFileRead : public Exception {
public:
    explicit EFileRead(const std::string& fileName);
};

// A short write.
class EFileWrite : public Exception {
public:
    EFileWrite();
    explicit EFileWrite(const std::string& fileName);
    EFileWrite(const std::string& fileName, const std::string& detail);
};

// A file that cannot be opened for reading.
class EFileNotFound : public Exception {
public:
    EFileNotFound();
    explicit EFileNotFound(const std::string& fileName);
};

// A file that is there but cannot be opened for reading: the reason is the
// message's second line.
class EFileCantRead : public Exception {
public:
    EFileCantRead(const std::string& fileName, const std::string& reason);
};

// A file that cannot be created or opened for writing.
class EFileCantWrite : public Exception {
public:
    EFileCantWrite();
    explicit EFileCantWrite(const std::string& fileName);
};

// A file version the reader does not support.
class EFileVersion : public Exception {
public:
    EFileVersion();
    explicit EFileVersion(const std::string& fileName);
};

// A failing system call; the message ends with the system's text for the code.
class ESystemError : public Exception {
public:
    explicit ESystemError(std::int32_t errorCode);
    ESystemError(const std::string& text, std::int32_t errorCode);

    std::int32_t ErrorCode;
};

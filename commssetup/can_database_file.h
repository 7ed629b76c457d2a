#pragma once

#include "comms/dbc_reader.h"

#include <QString>

#include <cstddef>
#include <string>

// Larger files are refused: no CAN bus needs one.
inline constexpr std::size_t kMaxCanDatabaseBytes = 64 * 1024 * 1024;

// A CAN database file read as the import reads it. Only a regular file is
// opened (a pipe or a device is refused with the message every reader of
// the program gives), and the size bound holds as the bytes come in, so a
// file that grows while it is read is refused as well.
struct CanDatabaseFile {
    // Empty when the file was read; else the message that says why not.
    QString Refusal;
    DbcReading Reading;
};

// May run on any thread; the progress, when given, runs over the reading
// of the bytes and of the text, and its cancel stops both.
CanDatabaseFile ReadCanDatabaseFile(const std::string& fileName, DbcReadProgress* progress = nullptr,
                                    std::size_t limit = kMaxCanDatabaseBytes);

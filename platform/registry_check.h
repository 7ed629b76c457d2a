#pragma once

#include <QString>
#include <QStringList>

// The check of the settings files at start, and what it leaves for the rest
// of the run.

// How this run uses a user hive file.
enum class UserHiveUse {
    Normal,   // read and written
    ReadOnly, // read as it stands; writes are dropped
    Closed,   // never opened: reads as empty; writes are dropped
};

// Normal unless CheckRegistryHives decided otherwise for the file.
UserHiveUse UserHiveUseOf(const QString& file);

// Looks at the files of DefaultRegistryHivePaths() once, before the program
// first uses them, and returns what the user is to be told, one message a
// file. A user's file that cannot serve (damaged, of another kind, not a
// file, unreadable) is moved aside with its side files under a name that
// says so, and new settings start; when it cannot be moved the run reads
// empty settings and keeps none. A read-only one is read as it stands and
// nothing is written to it. A machine file that exists but cannot be read
// is reported, and reads as empty.
QStringList CheckRegistryHives();

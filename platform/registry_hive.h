#pragma once

#include "platform/registry_read_memo.h"
#include "platform/registry_value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

struct sqlite3;

// What a hive file is, as far as the settings store can tell without
// changing it.
enum class HiveFileState {
    Missing,    // nothing by that name
    Usable,     // a settings file, or a database that holds nothing yet
    ReadOnly,   // usable, but this process cannot write it
    NotAFile,   // a folder, a pipe or anything else that is not a regular file
    Unreadable, // cannot be opened or read; the reason says why
    Damaged,    // not a database, or one that fails its check
    Foreign,    // a sound database that holds something else
    Busy,       // another copy holds it locked; nothing can be told now
};

struct HiveFileCheck {
    HiveFileState state = HiveFileState::Missing;
    QString reason;
};

// One hive file: keys addressed by their list of names, compared with ASCII
// case folding. Each change runs in its own immediate transaction; the user's
// hive is in WAL mode so readers never wait for writers, and keeps what it
// reads while the file stays as it was (CRegistryReadMemo). Only SQLite ever
// opens the file: closing any other descriptor of it would drop the file
// locks of every connection this process holds on it.
class CRegistryHive {
public:
    // An unwritable user hive is read as it stands, leaving no side files;
    // an empty file name stands for a hive that cannot be opened at all.
    CRegistryHive(const QString& file, bool writable, bool userHive);
    ~CRegistryHive();
    CRegistryHive(const CRegistryHive&) = delete;
    CRegistryHive& operator=(const CRegistryHive&) = delete;

    bool Writable() const { return m_writable; }
    // The file opens as a hive; false when it is missing or cannot be read.
    bool Available() { return Ready(); }

    // Looks at the file without creating or changing it: the user's as it
    // would be opened for writing, the machine's as it is read.
    static HiveFileCheck Inspect(const QString& file, bool userHive);

    bool KeyExists(const QStringList& key);
    // Creates the key and its missing parents; existing names keep their
    // spelling. A hive that cannot be written opens an existing key, and the
    // user's, kept read-only, a missing one too, as an empty key.
    bool CreateKey(const QStringList& key);
    QStringList SubKeyNames(const QStringList& key);
    QStringList ValueNames(const QStringList& key);
    bool DeleteKey(const QStringList& key);
    bool DeleteValue(const QStringList& key, const QString& name);
    std::optional<RegistryValue> ReadValue(const QStringList& key, const QString& name);
    // False when the key no longer exists or the file cannot be written.
    bool WriteValue(const QStringList& key, const QString& name, const RegistryValue& value);

private:
    bool Ready();
    bool OpenForWriting();
    bool Exec(const char* sql);
    // Only the user's hive, opened for writing, keeps what it reads.
    bool Memoised() const { return m_userHive && m_writable; }

    QString m_file;
    bool m_writable;
    bool m_userHive;
    sqlite3* m_db = nullptr;
    // Set when m_db is the connection a CRegistryHold shares.
    std::shared_ptr<sqlite3> m_shared;
    // The file as it was when the connection opened, when it was quiet then.
    std::optional<CRegistryReadMemo::Signature> m_openedAs;
    CRegistryReadMemo::Reads m_reads;
};

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

struct sqlite3;

// One stored value: its type and, by type, its number, text or bytes.
struct RegistryValue {
    std::uint32_t type = 0;
    std::int64_t number = 0;
    QString text;
    QByteArray bytes;
    bool isNumber = false;
    bool isText = false;
};

// One hive file: keys addressed by their list of names, compared with ASCII
// case folding. Each change runs in its own immediate transaction; the user's
// hive is in WAL mode so readers never wait for writers.
class CRegistryHive {
public:
    CRegistryHive(const QString& file, bool writable, bool userHive);
    ~CRegistryHive();
    CRegistryHive(const CRegistryHive&) = delete;
    CRegistryHive& operator=(const CRegistryHive&) = delete;

    bool Writable() const { return m_writable; }

    bool KeyExists(const QStringList& key);
    // Creates the key and its missing parents; existing names keep their spelling.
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
    bool Exec(const char* sql);

    QString m_file;
    bool m_writable;
    bool m_userHive;
    sqlite3* m_db = nullptr;
};

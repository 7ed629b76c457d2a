#pragma once

#include "platform/exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// The settings store: two hives of keys and typed values, the user's and the
// machine's, each an SQLite file. Key and value names compare without regard
// to ASCII letter case and keep the spelling they were created with; key
// paths use "\" between names.

using HKEY = std::uint32_t;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

// Access rights asked for when a key is opened.
using REGSAM = std::uint32_t;
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Stored value types.
inline constexpr std::uint32_t REG_NONE = 0;
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_EXPAND_SZ = 2;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// A value that cannot be read as asked (missing, or of another type), or
// cannot be written.
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// Files of the two hives.
struct RegistryHivePaths {
    QString user;
    QString machine;
};

// $XDG_CONFIG_HOME/Quarn/registry.db (else ~/.config/...) and $KVR_MACHINE_HIVE
// (else MachineHiveFile of /etc/xdg/Quarn/registry.db and the program's data
// folder), unless a CScopedRegistryHives is alive.
RegistryHivePaths DefaultRegistryHivePaths();

// The machine's settings file: the system's when it is there, else the one
// the program is installed with in its data folder (machine-settings.db)
// when that is there, else the system's path, which reads as empty.
QString MachineHiveFile(const QString& systemFile, const QString& programDataFolder);

// While alive, accessors built without explicit paths use these hives; for
// tests that need fresh hives. Scopes nest; GUI thread only.
class CScopedRegistryHives {
public:
    explicit CScopedRegistryHives(const RegistryHivePaths& paths);
    ~CScopedRegistryHives();
    CScopedRegistryHives(const CScopedRegistryHives&) = delete;
    CScopedRegistryHives& operator=(const CScopedRegistryHives&) = delete;

private:
    std::unique_ptr<RegistryHivePaths> m_previous;
};

class CRegistryHive;

// Accessor positioned on at most one key at a time. Paths starting with "\"
// are absolute from the root key, others relative to the open key (or to the
// root when none is open). The machine hive is read-only through it; when its
// file is missing or cannot be read it reads as empty, a key asked for with
// canCreate and no right to write opening as an empty key. A user hive that
// CheckRegistryHives keeps read-only opens every key asked for with
// canCreate, and writes to it are dropped.
// One accessor is used by one thread at a time; every write is its own
// transaction, so concurrent accessors and processes never lose writes.
class TRegistry {
public:
    TRegistry();
    explicit TRegistry(REGSAM access);
    explicit TRegistry(const RegistryHivePaths& hives);
    virtual ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return m_rootKey; }
    // Changing the root closes the open key.
    void SetRootKey(HKEY root);
    // Rights asked for by later OpenKey calls; the open key keeps its own.
    REGSAM Access() const { return m_access; }
    void SetAccess(REGSAM access) { m_access = access; }
    // Path of the open key from the root, without a leading "\"; empty when none.
    QString CurrentPath() const { return m_currentPath; }
    bool HasOpenKey() const { return m_keyOpen; }

    // Opens the key with Access, creating it and its missing parents when
    // canCreate is set (never in the machine hive). False when it does not
    // exist or cannot be created; the key open before then stays open, so
    // relative names can be tried one after another.
    bool OpenKey(const QString& key, bool canCreate);
    // Opens an existing key with KEY_READ, which also becomes Access.
    bool OpenKeyReadOnly(const QString& key);
    void CloseKey();

    bool KeyExists(const QString& key);
    bool ValueExists(const QString& name);
    // Sub-keys of the open key, ordered by name without regard to case.
    QStringList GetKeyNames();
    // Values of the open key, in the order they were first written.
    QStringList GetValueNames();
    // Deletes the key with all its sub-keys and values.
    bool DeleteKey(const QString& key);
    bool DeleteValue(const QString& name);

    // REG_DWORD. Raises ERegistryException when the value is missing or of another type.
    int ReadInteger(const QString& name);
    void WriteInteger(const QString& name, int value);
    // An integer value, 0 meaning false.
    bool ReadBool(const QString& name);
    void WriteBool(const QString& name, bool value);
    // REG_SZ (REG_EXPAND_SZ read as it stands). A missing value reads as an
    // empty text; a value of another type raises ERegistryException.
    QString ReadString(const QString& name);
    void WriteString(const QString& name, const QString& value);
    // REG_BINARY. Raises ERegistryException when missing or of another type.
    QByteArray ReadBinaryData(const QString& name);
    void WriteBinaryData(const QString& name, const QByteArray& data);

    // rdUnknown when the value is missing or of a type without a name here.
    TRegDataType GetDataType(const QString& name);
    // Bytes the value holds (texts as UTF-16 with their terminator); -1 when missing.
    int GetDataSize(const QString& name);

protected:
    TRegistry(const RegistryHivePaths& hives, bool machineWritable);

private:
    CRegistryHive* Hive();
    CRegistryHive* HiveFor(HKEY root);
    QStringList Resolve(const QString& key) const;
    bool CanRead() const;
    // Raises ERegistryException when the open key cannot be written; false
    // when the write is to be dropped, the user's hive being kept read-only.
    bool CheckWritable(const QString& name);
    bool Open(const QString& key, bool canCreate, REGSAM access);

    RegistryHivePaths m_paths;
    bool m_machineWritable = false;
    std::unique_ptr<CRegistryHive> m_userHive;
    std::unique_ptr<CRegistryHive> m_machineHive;

    HKEY m_rootKey = HKEY_CURRENT_USER;
    REGSAM m_access = KEY_ALL_ACCESS;
    bool m_keyOpen = false;
    REGSAM m_openAccess = 0;
    QString m_currentPath;
    QStringList m_currentSegments;
};

// Accessor that may also write the machine hive (creating its file): for
// installers, administration tools and tests. The program never uses it.
class CMachineHiveWriter : public TRegistry {
public:
    CMachineHiveWriter();
    explicit CMachineHiveWriter(const RegistryHivePaths& hives);
};

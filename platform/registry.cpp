/*
 * Turns registry-style calls into reads and writes of two hive files. Resolve makes a key path
 * into a list of names, Open looks up or creates that key in the hive of the current root, and the
 * value calls work on the names it kept. Reads depend on the rights copied when the key was opened
 * and writes pass through CheckWritable, so a key must be open before its values are used. An
 * accessor builds each hive object at first need and keeps it until destroyed. The override of the
 * default paths is shared by the whole process.
 */
#include "platform/registry.h"

#include "platform/registry_check.h"
#include "platform/registry_hive.h"

#include "platform/paths.h"
#include "platform/system_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Null means that no override is in force. The pointer is returned by reference so that
// CScopedRegistryHives can move it out and back.
std::unique_ptr<RegistryHivePaths>& HiveOverride()
{
    static std::unique_ptr<RegistryHivePaths> paths;
    return paths;
}

QString GetDataFailed(const QString& name)
{
    return QStringLiteral("Failed to get data for '%1'").arg(name);
}

QString InvalidDataType(const QString& name)
{
    return QStringLiteral("Invalid data type for '%1'").arg(name);
}

QString SetDataFailed(const QString& name)
{
    return QStringLiteral("Failed to set data for '%1'").arg(name);
}

} // namespace

RegistryHivePaths DefaultRegistryHivePaths()
{
    // Accessors copy the paths when they are built, so an override that begins or ends later does
    // not move an accessor that already exists.
    if (HiveOverride())
        return *HiveOverride();

    RegistryHivePaths paths;
    // Relative XDG folders are to be ignored, as the base-directory rules say.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    paths.user = config + QStringLiteral("/Quarn/registry.db");
    paths.machine = qEnvironmentVariable("KVR_MACHINE_HIVE");
    if (paths.machine.isEmpty())
        paths.machine = MachineHiveFile(QStringLiteral("/etc/xdg/Quarn/registry.db"),
                                        QFile::decodeName(NativePath(ProgramDataFolder())));
    return paths;
}

QString MachineHiveFile(const QString& systemFile, const QString& programDataFolder)
{
    // Anything at the system path wins, even a directory, while the shipped file must be a regular
    // file to be chosen.
    if (QFileInfo::exists(systemFile))
        return systemFile;
    const QString shipped = QDir(programDataFolder).filePath(QStringLiteral("machine-settings.db"));
    return QFileInfo(shipped).isFile() ? shipped : systemFile;
}

// The older override is moved out before the body installs the new one, and the destructor puts it
// back. Nested scopes must therefore end in reverse order, or a finished scope's paths would come
// back into force.
CScopedRegistryHives::CScopedRegistryHives(const RegistryHivePaths& paths)
    : m_previous(std::move(HiveOverride()))
{
    HiveOverride() = std::make_unique<RegistryHivePaths>(paths);
}

CScopedRegistryHives::~CScopedRegistryHives()
{
    HiveOverride() = std::move(m_previous);
}

TRegistry::TRegistry() : TRegistry(DefaultRegistryHivePaths(), false)
{
}

TRegistry::TRegistry(REGSAM access) : TRegistry(DefaultRegistryHivePaths(), false)
{
    m_access = access;
}

TRegistry::TRegistry(const RegistryHivePaths& hives) : TRegistry(hives, false)
{
}

TRegistry::TRegistry(const RegistryHivePaths& hives, bool machineWritable)
    : m_paths(hives), m_machineWritable(machineWritable)
{
}

// Defined here because the header only declares CRegistryHive, and the unique_ptr members need the
// complete type to delete it.
TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(HKEY root)
{
    // Setting the same root again keeps the open key. On a real change the hive objects stay, so
    // going back to the earlier root reuses its hive.
    if (root == m_rootKey)
        return;
    m_rootKey = root;
    CloseKey();
}

CRegistryHive* TRegistry::HiveFor(HKEY root)
{
    if (root == HKEY_CURRENT_USER) {
        if (!m_userHive) {
            // The use is looked up once, when this accessor first needs the user's hive; a use
            // recorded later does not reach it. Closed passes an empty path in place of the
            // file's, and only Normal makes the hive writable.
            const UserHiveUse use = UserHiveUseOf(m_paths.user);
            m_userHive = std::make_unique<CRegistryHive>(use == UserHiveUse::Closed ? QString() : m_paths.user,
                                                         use == UserHiveUse::Normal, true);
        }
        return m_userHive.get();
    }
    if (root == HKEY_LOCAL_MACHINE) {
        if (!m_machineHive)
            m_machineHive = std::make_unique<CRegistryHive>(m_paths.machine, m_machineWritable, false);
        return m_machineHive.get();
    }
    // Any other root has no hive: opening fails, KeyExists and DeleteKey answer false, and writes
    // raise.
    return nullptr;
}

CRegistryHive* TRegistry::Hive()
{
    return HiveFor(m_rootKey);
}

// With "A\B" open, "C" gives A, B, C and "\C" gives only C. Empty parts are skipped, so "C\\D\"
// equals "C\D", and an empty key means the open key itself.
QStringList TRegistry::Resolve(const QString& key) const
{
    const bool absolute = key.startsWith(QLatin1Char('\\'));
    QStringList segments = absolute || !m_keyOpen ? QStringList() : m_currentSegments;
    segments += key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    return segments;
}

// The rights decide whether an unavailable machine hive opens as empty: KEY_READ (0x20019) has
// neither bit of the mask 0x0006 and succeeds, while the default KEY_ALL_ACCESS (0xF003F) has both
// and fails. The members change only after success, which keeps the earlier key open on failure.
bool TRegistry::Open(const QString& key, bool canCreate, REGSAM access)
{
    CRegistryHive* hive = Hive();
    if (!hive)
        return false;
    const QStringList segments = Resolve(key);
    bool opened = canCreate ? hive->CreateKey(segments) : hive->KeyExists(segments);
    // A machine hive that is missing or cannot be read holds no keys: one
    // asked for only to be read opens empty, so readers go on without the
    // machine's settings, while a writer still learns it has nowhere to write.
    if (!opened && canCreate && m_rootKey == HKEY_LOCAL_MACHINE && !hive->Writable()
        && (access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) == 0 && !hive->Available())
        opened = true;
    if (!opened)
        return false;
    m_keyOpen = true;
    m_openAccess = access;
    m_currentSegments = segments;
    m_currentPath = segments.join(QLatin1Char('\\'));
    return true;
}

bool TRegistry::OpenKey(const QString& key, bool canCreate)
{
    return Open(key, canCreate, m_access);
}

bool TRegistry::OpenKeyReadOnly(const QString& key)
{
    // Access changes even when the open below fails, so later OpenKey calls ask for KEY_READ until
    // SetAccess is called.
    m_access = KEY_READ;
    return Open(key, false, KEY_READ);
}

void TRegistry::CloseKey()
{
    m_keyOpen = false;
    m_openAccess = 0;
    m_currentSegments.clear();
    m_currentPath.clear();
}

bool TRegistry::KeyExists(const QString& key)
{
    CRegistryHive* hive = Hive();
    return hive && hive->KeyExists(Resolve(key));
}

// An open key also guarantees that Hive() is not null: Open needs a hive to succeed, and changing
// the root closes the key. The readers rely on this when they use Hive() without a test.
bool TRegistry::CanRead() const
{
    return m_keyOpen && (m_openAccess & KEY_QUERY_VALUE) == KEY_QUERY_VALUE;
}

bool TRegistry::CheckWritable(const QString& name)
{
    CRegistryHive* hive = Hive();
    // Rights are tested before the state of the hive, so a key opened without KEY_SET_VALUE raises
    // even where the write would otherwise be dropped quietly.
    if (!m_keyOpen || (m_openAccess & KEY_SET_VALUE) != KEY_SET_VALUE || !hive)
        throw ERegistryException(SetDataFailed(name));
    if (hive->Writable())
        return true;
    // The user was told at start that this run keeps no changes.
    if (m_rootKey == HKEY_CURRENT_USER)
        return false;
    throw ERegistryException(SetDataFailed(name));
}

bool TRegistry::ValueExists(const QString& name)
{
    return CanRead() && Hive()->ReadValue(m_currentSegments, name).has_value();
}

QStringList TRegistry::GetKeyNames()
{
    if (!m_keyOpen || (m_openAccess & KEY_ENUMERATE_SUB_KEYS) != KEY_ENUMERATE_SUB_KEYS)
        return {};
    return Hive()->SubKeyNames(m_currentSegments);
}

QStringList TRegistry::GetValueNames()
{
    if (!CanRead())
        return {};
    return Hive()->ValueNames(m_currentSegments);
}

bool TRegistry::DeleteKey(const QString& key)
{
    CRegistryHive* hive = Hive();
    return hive && hive->DeleteKey(Resolve(key));
}

bool TRegistry::DeleteValue(const QString& name)
{
    // A missing key or right answers false here, where the Write methods raise.
    if (!m_keyOpen || (m_openAccess & KEY_SET_VALUE) != KEY_SET_VALUE)
        return false;
    return Hive()->DeleteValue(m_currentSegments, name);
}

int TRegistry::ReadInteger(const QString& name)
{
    if (!CanRead())
        throw ERegistryException(GetDataFailed(name));
    const auto value = Hive()->ReadValue(m_currentSegments, name);
    if (!value)
        throw ERegistryException(GetDataFailed(name));
    // Both the declared type and the stored form must fit. In the conversion below, a stored
    // 4294967295 comes back as -1.
    if (value->type != REG_DWORD || !value->isNumber)
        throw ERegistryException(InvalidDataType(name));
    // A DWORD is 32 bits whatever the file holds; read it as the signed int it was written from.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value->number));
}

void TRegistry::WriteInteger(const QString& name, int value)
{
    if (!CheckWritable(name))
        return;
    RegistryValue stored;
    stored.type = REG_DWORD;
    stored.isNumber = true;
    stored.number = value;
    if (!Hive()->WriteValue(m_currentSegments, name, stored))
        throw ERegistryException(SetDataFailed(name));
}

bool TRegistry::ReadBool(const QString& name)
{
    // Any number but 0 is true, such as 2 or -1; a missing value raises as in ReadInteger.
    return ReadInteger(name) != 0;
}

void TRegistry::WriteBool(const QString& name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

QString TRegistry::ReadString(const QString& name)
{
    // Unlike the integer and binary reads, this does not raise when nothing can be read. A caller
    // that must tell a missing value from an empty text asks ValueExists.
    if (!CanRead())
        return QString();
    const auto value = Hive()->ReadValue(m_currentSegments, name);
    if (!value)
        return QString();
    if ((value->type != REG_SZ && value->type != REG_EXPAND_SZ) || value->isNumber)
        throw ERegistryException(InvalidDataType(name));
    // Text may also be held as raw bytes, which are taken as UTF-8.
    return value->isText ? value->text : QString::fromUtf8(value->bytes);
}

void TRegistry::WriteString(const QString& name, const QString& value)
{
    if (!CheckWritable(name))
        return;
    RegistryValue stored;
    stored.type = REG_SZ;
    stored.isText = true;
    stored.text = value;
    if (!Hive()->WriteValue(m_currentSegments, name, stored))
        throw ERegistryException(SetDataFailed(name));
}

QByteArray TRegistry::ReadBinaryData(const QString& name)
{
    if (!CanRead())
        throw ERegistryException(GetDataFailed(name));
    const auto value = Hive()->ReadValue(m_currentSegments, name);
    if (!value)
        throw ERegistryException(GetDataFailed(name));
    if (value->type != REG_BINARY || value->isNumber || value->isText)
        throw ERegistryException(InvalidDataType(name));
    return value->bytes;
}

void TRegistry::WriteBinaryData(const QString& name, const QByteArray& data)
{
    if (!CheckWritable(name))
        return;
    // Neither isText nor isNumber is set, since ReadBinaryData refuses a value that carries
    // either.
    RegistryValue stored;
    stored.type = REG_BINARY;
    stored.bytes = data;
    if (!Hive()->WriteValue(m_currentSegments, name, stored))
        throw ERegistryException(SetDataFailed(name));
}

TRegDataType TRegistry::GetDataType(const QString& name)
{
    if (!CanRead())
        return rdUnknown;
    const auto value = Hive()->ReadValue(m_currentSegments, name);
    if (!value)
        return rdUnknown;
    // Only the declared type counts here, so a value reported as rdInteger can still raise in
    // ReadInteger when it is not stored as a number.
    switch (value->type) {
    case REG_SZ:
        return rdString;
    case REG_EXPAND_SZ:
        return rdExpandString;
    case REG_DWORD:
        return rdInteger;
    case REG_BINARY:
        return rdBinary;
    default:
        return rdUnknown;
    }
}

int TRegistry::GetDataSize(const QString& name)
{
    if (!CanRead())
        return -1;
    const auto value = Hive()->ReadValue(m_currentSegments, name);
    if (!value)
        return -1;
    switch (value->type) {
    case REG_DWORD:
        return 4;
    case REG_SZ:
    case REG_EXPAND_SZ: {
        const QString text = value->isText ? value->text : QString::fromUtf8(value->bytes);
        // Counts UTF-16 units plus the terminator, two bytes each: "abc" gives (3 + 1) * 2 = 8 and
        // an empty text gives 2.
        return int((text.size() + 1) * 2);
    }
    default:
        return value->isText ? int(value->text.toUtf8().size()) : int(value->bytes.size());
    }
}

// The flag passed here affects the machine hive only; the user's hive still follows UserHiveUseOf.
CMachineHiveWriter::CMachineHiveWriter() : TRegistry(DefaultRegistryHivePaths(), true)
{
}

CMachineHiveWriter::CMachineHiveWriter(const RegistryHivePaths& hives) : TRegistry(hives, true)
{
}

/*
 * Finds, creates and stores the folder for each row of a fixed table. A lookup tries the user's
 * registry value, then the machine's, then the row's default template, and creates the folder when
 * it is missing. Registry access goes through a CRegFilePath made for one call, and the free
 * functions around it turn exceptions into false. The configuration folder is also cached for the
 * process, and RelocateConfigDirectory replaces the cached text, stores the new folder and moves
 * the two backup rows under it. A row number indexes the table directly, so it must be from 0 to
 * 32.
 */
#include "foundation/named_directories.h"

#include "foundation/file_exceptions.h"
#include "foundation/file_utils.h"
#include "foundation/registry_keys.h"
#include "foundation/string_utils.h"
#include "platform/ansi_text.h"
#include "platform/file_status.h"
#include "platform/paths.h"
#include "platform/file_claims.h"
#include "platform/system_folders.h"

#include <exception>

namespace {

// Where the master channel files are looked for when nothing is stored: the
// one place to change when they move. The program ships its master list in
// its data folder.
const char* const kMasterChannelFilesDefault = "<<APPDIR>>";

// Chooses which registry key, the vendor's or the application's, holds the row's value; the same
// choice applies to the user and the machine lookup.
enum class RowKey { Vendor, Application };

struct NamedDirectory {
    const char* valueName;
    RowKey key;
    // Holds macros that GetDefaultDirectory expands at each call, so a changed system folder needs
    // no change here.
    const char* defaultTemplate;
};

// Indexed by NamedDirectoryRow, so the order must match that enum: row 3, KvrConfigFilesDir, is
// "KVR Config Files". A row inserted here without its enum value makes the rows after it answer
// for the wrong folder. The first text is also the name of the stored registry value; renaming it
// leaves a user's earlier choice unread.
const NamedDirectory kNamedDirectories[NamedDirectoryCount] = {
    {"Master Channel Files", RowKey::Vendor, kMasterChannelFilesDefault},
    {"Locale Channel Files", RowKey::Vendor, "<<PROGRAMFILES>>/Quarn/Channels"},
    {"User Channel Files", RowKey::Vendor, "<<USERDIR>>/Quarn/Channels"},
    {"KVR Config Files", RowKey::Vendor, "<<USERDIR>>/Quarn/KVR/Config"},
    {"Quarn KVR Config Files", RowKey::Application, "<<PROGRAMFILES>>/Quarn/KVR/Config"},
    {"KVR Config Save Backups", RowKey::Vendor, "<<USERDIR>>/Quarn/KVR/Config/Save Backups"},
    {"KVR Config From Dash Backups", RowKey::Vendor, "<<USERDIR>>/Quarn/KVR/Config/From KVR Backups"},
    {"Calibration Tables", RowKey::Vendor, "<<USERDIR>>/Quarn/Calibration Tables"},
    {"Quarn Calibration Tables", RowKey::Vendor, "<<PROGRAMFILES>>/Quarn/Calibration Tables"},
    {"Logging Setup Files", RowKey::Vendor, "<<USERDIR>>/Quarn/Dash/Logging Setup"},
    {"Quarn Logging Setup Files", RowKey::Application, "<<PROGRAMFILES>>/Quarn/Dash/Logging Setup"},
    {"Comms Setup Files", RowKey::Vendor, "<<USERDIR>>/Quarn/Dash/Comms Setup"},
    {"Quarn Comms Setup Files", RowKey::Application, "<<PROGRAMFILES>>/Quarn/Dash/Comms Setup"},
    {"Logged Data Files", RowKey::Vendor, "<<USERDIR>>/Quarn/Logged Data"},
    // The data folder ends with a delimiter already; the doubled one is harmless.
    {"Configuration Templates", RowKey::Application, "<<APPDIR>>/Templates"},
    {"Details Editor Files", RowKey::Vendor, "<<PROGRAMFILES>>/Quarn/Details"},
    {"Telemetry View Files", RowKey::Vendor, "<<USERDIR>>/Quarn/Telemetry/Views"},
    {"Quarn Telemetry View Files", RowKey::Vendor, "<<PROGRAMFILES>>/Quarn/Telemetry/Views"},
    {"Logging Images", RowKey::Application, "<<CACHEDIR>>/Quarn/Logging Images"},
    {"Track Maps", RowKey::Vendor, "<<USERDIR>>/Quarn/Track Maps"},
    {"Quarn Track Maps", RowKey::Vendor, "<<PROGRAMFILES>>/Quarn/Track Maps"},
    {"Reference Lap Files", RowKey::Vendor, "<<USERDIR>>/Quarn/Reference Laps"},
    {"KVR Engine Log Files", RowKey::Vendor, "<<USERDIR>>/Quarn/KVR/Engine Logs"},
    {"Old KVR Engine Log Files", RowKey::Application, "<<PROGRAMFILES>>/Quarn/KVR/Engine Logs"},
    {"Auxiliary Tables", RowKey::Vendor, "<<USERDIR>>/Quarn/Auxiliary Tables"},
    {"Old Auxiliary Tables", RowKey::Application, "<<PROGRAMFILES>>/Quarn/Auxiliary Tables"},
    {"KVR System Log Files", RowKey::Vendor, "<<USERDIR>>/Quarn/KVR/System Logs"},
    {"Event Files", RowKey::Vendor, "<<USERDIR>>/Quarn/Details/Events"},
    {"Venue Files", RowKey::Vendor, "<<USERDIR>>/Quarn/Details/Venues"},
    {"Vehicle Files", RowKey::Vendor, "<<USERDIR>>/Quarn/Details/Vehicles"},
    {"Connection Setup Templates", RowKey::Vendor, "<<USERDIR>>/Quarn/Setup Templates"},
    {"Quarn Connection Setup Templates", RowKey::Vendor, "<<PROGRAMFILES>>/Quarn/Setup Templates"},
    {"Credentials", RowKey::Vendor, "<<USERDIR>>/Quarn/Credentials"},
};

const char* const kDirectoriesKey = "Directories";

// One string shared by GetConfigDirectory and RelocateConfigDirectory; empty means not looked up
// yet.
std::string& CachedConfigDirectory()
{
    static std::string folder;
    return folder;
}

} // namespace

CRegFilePath::CRegFilePath(int row) : m_reg(std::make_unique<TRegistry>()), m_row(row)
{
}

CRegFilePath::~CRegFilePath() = default;

bool CRegFilePath::OpenUserKey()
{
    if (kNamedDirectories[m_row].key == RowKey::Application)
        OpenAppUserKey(*m_reg);
    else
        OpenVendorUserKey(*m_reg);
    return m_reg->OpenKey(kDirectoriesKey, true);
}

bool CRegFilePath::OpenMachineKey()
{
    if (kNamedDirectories[m_row].key == RowKey::Application)
        OpenAppMachineKey(*m_reg);
    else
        OpenVendorMachineKey(*m_reg);
    return m_reg->OpenKey(kDirectoriesKey, true);
}

bool CRegFilePath::ReadPath(std::string& path)
{
    const char* name = kNamedDirectories[m_row].valueName;
    if (!m_reg->ValueExists(name))
        return false;
    // The caller's text is overwritten even when the stored one is empty and the result is false,
    // so its old value must not be relied on.
    path = UnicodeToAnsi(m_reg->ReadString(name));
    return !path.empty();
}

bool CRegFilePath::WritePath(const std::string& path)
{
    m_reg->WriteString(kNamedDirectories[m_row].valueName, AnsiToUnicode(path));
    return true;
}

bool ReadUserNamedDirectory(int row, std::string& path)
{
    // Construction and opening are inside the try as well, so a key that cannot be opened counts
    // as no stored choice and the lookup goes on to the machine's value.
    try {
        CRegFilePath reg(row);
        return reg.OpenUserKey() && reg.ReadPath(path);
    } catch (const std::exception&) {
        return false;
    }
}

bool ReadMachineNamedDirectory(int row, std::string& path)
{
    try {
        CRegFilePath reg(row);
        return reg.OpenMachineKey() && reg.ReadPath(path);
    } catch (const std::exception&) {
        return false;
    }
}

bool WriteUserNamedDirectory(int row, const std::string& path)
{
    try {
        CRegFilePath reg(row);
        return reg.OpenUserKey() && reg.WritePath(path);
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

// Key files live in the credentials folder: it is made the user's alone,
// and one found open to others is closed to them. False when it can be
// neither made nor used.
bool KeepPrivateFolder(const std::string& path)
{
    const PathKind kind = GetPathKind(path);
    if (kind == PathKind::Missing)
        return MakePrivateFolder(path);
    if (kind != PathKind::Folder)
        return false;
    // One the user chose, perhaps through a link: its bits are narrowed.
    const int bits = GetFileModeBits(path);
    // For mode 0755, masking with 077 gives 055, so the folder is narrowed to 0700; a folder
    // already at 0700 is left alone. A negative result is not a set of mode bits and is skipped.
    if (bits >= 0 && (bits & 077) != 0)
        SetFileModeBits(path, bits & 0700);
    return true;
}

} // namespace

std::string GetNamedDirectory(int row, bool defaultAllowed)
{
    std::string path;
    // The machine's value is read only if the user's is missing, empty or unreadable. The clear
    // drops anything a failed read left behind.
    if (!ReadUserNamedDirectory(row, path) && !ReadMachineNamedDirectory(row, path))
        path.clear();
    if (path.empty() && defaultAllowed)
        path = GetDefaultDirectory(row);
    // Credentials take their own branch because a folder that already exists may still need its
    // access narrowed, which the plain existence test would skip.
    if (!path.empty() && row == CredentialsDir) {
        if (!KeepPrivateFolder(path))
            path = GetDocumentsDirectory();
    } else if (!path.empty() && !DirectoryExists(path)) {
        try {
            CreateDirectoryPath(path);
        } catch (const ESystemError&) {
            path = GetDocumentsDirectory();
        }
    }
    return path;
}

std::string GetDefaultDirectory(int row)
{
    return ExpandPathMacros(kNamedDirectories[row].defaultTemplate);
}

bool SetNamedDirectory(int row, const std::string& path)
{
    return WriteUserNamedDirectory(row, path);
}

std::string GetConfigDirectory()
{
    std::string& cache = CachedConfigDirectory();
    // An empty result is not remembered, so the next call looks again. Once filled, the text is
    // not changed by SetNamedDirectory on this row.
    if (cache.empty())
        cache = GetNamedDirectory(KvrConfigFilesDir, true);
    return cache;
}

bool RelocateConfigDirectory(const std::string& newFolder)
{
    return RelocateConfigDirectory(newFolder, MountTable::System());
}

bool RelocateConfigDirectory(const std::string& newFolder, const MountTable& mounts)
{
    const std::string drive = mounts.DriveOf(newFolder);
    if (drive.empty() || mounts.IsRemovable(drive))
        return false;
    // Set before anything is stored, so this process uses the new folder even when a later step
    // throws and the result is false.
    CachedConfigDirectory() = newFolder;
    try {
        SetNamedDirectory(KvrConfigFilesDir, newFolder);
        const int backupRows[] = {KvrConfigSaveBackupsDir, KvrConfigFromDashBackupsDir};
        std::string backups[2];
        for (int i = 0; i < 2; ++i) {
            // Keeps the title of the current backup folder: with the default template, "Save
            // Backups" goes under newFolder. The lookup may create the old folder on the way.
            backups[i] = AppendPathName(newFolder, ExtractFileTitle(GetNamedDirectory(backupRows[i], true)));
            if (!DirectoryExists(backups[i]))
                CreateDirectoryPath(backups[i]);
        }
        // Stored only after both folders exist, so a failed creation leaves both backup rows as
        // they were.
        for (int i = 0; i < 2; ++i)
            SetNamedDirectory(backupRows[i], backups[i]);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string ExpandPathMacros(const std::string& pathTemplate)
{
    // Each replacement works on the result of the one before, so macro text brought in by one
    // folder is expanded too if its turn is still to come.
    std::string path = ReplaceText(pathTemplate, "<<APPDIR>>", ProgramDataFolder());
    path = ReplaceText(path, "<<PROGRAMFILES>>", GetProgramFilesDirectory());
    path = ReplaceText(path, "<<TEMPDIR>>", GetTempDirectory());
    path = ReplaceText(path, "<<CACHEDIR>>", UserCacheFolder());
    return ReplaceText(path, "<<USERDIR>>", GetDocumentsDirectory());
}

std::string GetProgramFilesDirectory()
{
    return ProgramFilesFolder();
}

std::string GetTempDirectory()
{
    return TempFolder();
}

std::string GetDocumentsDirectory()
{
    return DocumentsFolder();
}

/*
 * Keeps four groups of program options in memory and in the registry key of the application.
 * Instance makes each record on first use and loads it then, so that all callers share one object
 * and see a change at once, before it is saved. Three records pack their options into one integer
 * through LoadOption and SaveOption; the telemetry record stores a folder as text and works out a
 * default beside it. Reading swallows failures and leaves the defaults, while SaveOption lets them
 * through.
 */
#include "app/shell/option_records.h"

#include "foundation/registry_keys.h"
#include "platform/ansi_text.h"
#include "platform/paths.h"
#include "platform/system_folders.h"

#include <QDir>
#include <QFile>

#include <exception>
#include <optional>

namespace {

const char* const kChannelFileOptions = "ChannelFileOptions";
const char* const kLoggingRetrieveOptions = "LoggingRetrieveOptions";
const char* const kTelemetryMetadataPath = "TelemetryMetadataPath";
const char* const kNotificationOptions = "NotificationOptions";

// The two mode bits lie above the flags: mode 2 is stored as 2 << 8 = 512, and (512 >> 8) & 3
// gives 2 again.
constexpr int kModeShift = 8;
constexpr int kModeMask = 0x3;

// The integer value of the application key, or nothing when it is absent or
// cannot be read for any reason.
std::optional<int> LoadOption(const char* name)
{
    try {
        TRegistry reg;
        OpenAppUserKey(reg);
        if (!reg.ValueExists(name))
            return std::nullopt;
        return reg.ReadInteger(name);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// There is no catch here, in contrast to LoadOption, so a failed write reaches whoever called
// Save.
void SaveOption(const char* name, int value)
{
    TRegistry reg;
    OpenAppUserKey(reg);
    reg.WriteInteger(name, value);
}

// The folder texts as the file system sees them, so "a/b/" and "a//b" name "a/b".
QString CleanFolder(const std::string& path)
{
    return QDir::cleanPath(QFile::decodeName(NativePath(path)));
}

// "MetaCacheFolder" under the telemetry program's directories key of one root; "" when absent.
std::string ReadMetaCacheFolder(HKEY root)
{
    try {
        TRegistry reg;
        reg.SetRootKey(root);
        const std::string key = GetVersionKeyPath("W5", "1.1") + "\\Directories";
        if (reg.OpenKeyReadOnly(AnsiToUnicode(key)) && reg.ValueExists("MetaCacheFolder"))
            return UnicodeToAnsi(reg.ReadString("MetaCacheFolder"));
    } catch (const std::exception&) {
    }
    return std::string();
}

} // namespace

ChannelFileOptions& ChannelFileOptions::Instance()
{
    // The initialiser runs once, on the first call. The result of Load is not needed, as the
    // member defaults stand when it fails.
    static ChannelFileOptions options = [] {
        ChannelFileOptions loaded;
        loaded.Load();
        return loaded;
    }();
    return options;
}

bool ChannelFileOptions::Load()
{
    const std::optional<int> value = LoadOption(kChannelFileOptions);
    if (!value)
        return false;
    ReadUserChannels = (*value & 0x1) != 0;
    WriteUserChannels = (*value & 0x2) != 0;
    return true;
}

void ChannelFileOptions::Save() const
{
    SaveOption(kChannelFileOptions, (ReadUserChannels ? 0x1 : 0) | (WriteUserChannels ? 0x2 : 0));
}

LoggingRetrieveOptions& LoggingRetrieveOptions::Instance()
{
    static LoggingRetrieveOptions options = [] {
        LoggingRetrieveOptions loaded;
        loaded.Load();
        return loaded;
    }();
    return options;
}

bool LoggingRetrieveOptions::Load()
{
    const std::optional<int> value = LoadOption(kLoggingRetrieveOptions);
    if (!value)
        return false;
    ClearEngineLog = (*value & 0x1) != 0;
    ClearTelltales = (*value & 0x2) != 0;
    const int mode = (*value >> kModeShift) & kModeMask;
    // Only 1 and 2 are taken as they are; 0 and the unused value 3 both become ClearAlways.
    ClearLoggedData = mode == ClearAsk ? ClearAsk : mode == ClearNever ? ClearNever : ClearAlways;
    return true;
}

void LoggingRetrieveOptions::Save() const
{
    int value = (ClearEngineLog ? 0x1 : 0) | (ClearTelltales ? 0x2 : 0);
    // ClearAlways is stored as no mode bits. Any other number, such as -1 for no choice, is stored
    // the same way and loads as ClearAlways.
    if (ClearLoggedData == ClearAsk || ClearLoggedData == ClearNever)
        value |= ClearLoggedData << kModeShift;
    SaveOption(kLoggingRetrieveOptions, value);
}

TelemetryOptions& TelemetryOptions::Instance()
{
    static TelemetryOptions options = [] {
        TelemetryOptions loaded;
        loaded.Load();
        return loaded;
    }();
    return options;
}

bool TelemetryOptions::Load()
{
    try {
        TRegistry reg;
        OpenAppUserKey(reg);
        if (reg.ValueExists(kTelemetryMetadataPath))
            MetadataPath = UnicodeToAnsi(reg.ReadString(kTelemetryMetadataPath));
    } catch (const std::exception&) {
    }
    // Worked out even when reading the chosen folder failed, because GetMetadataPath falls back on
    // it.
    DefaultMetadataPath = GetDefaultMetadataPath();
    return true;
}

void TelemetryOptions::Save() const
{
    try {
        TRegistry reg;
        OpenAppUserKey(reg);
        reg.WriteString(kTelemetryMetadataPath, AnsiToUnicode(MetadataPath));
    } catch (const std::exception&) {
    }
}

std::string TelemetryOptions::GetDefaultMetadataPath()
{
    // The user's setting wins over the machine's. An empty value counts as absent and moves the
    // search on.
    std::string path = ReadMetaCacheFolder(HKEY_CURRENT_USER);
    if (path.empty())
        path = ReadMetaCacheFolder(HKEY_LOCAL_MACHINE);
    if (path.empty()) {
        path = CommonAppDataFolder();
        // Drops a closing delimiter, since one is added in front of the first subfolder.
        if (EndsWithPathDelimiter(path))
            path.pop_back();
        path += std::string(1, PathDelimiter) + "Quarn" + PathDelimiter + "W5" + PathDelimiter + "MetaData";
    }
    return path;
}

std::string TelemetryOptions::GetMetadataPath() const
{
    return MetadataPath.empty() ? DefaultMetadataPath : MetadataPath;
}

// An empty path skips the comparison and is stored as it is, which also selects the default. Both
// sides are cleaned first, so a trailing or doubled slash does not make the default look like a
// choice.
void TelemetryOptions::SetMetadataPath(const std::string& path)
{
    // File names on this system differ by letter case, so the comparison keeps it.
    if (!path.empty() && CleanFolder(path) == CleanFolder(DefaultMetadataPath))
        MetadataPath.clear();
    else
        MetadataPath = path;
}

NotificationOptions& NotificationOptions::Instance()
{
    static NotificationOptions options = [] {
        NotificationOptions loaded;
        loaded.Load();
        return loaded;
    }();
    return options;
}

bool NotificationOptions::Load()
{
    const std::optional<int> value = LoadOption(kNotificationOptions);
    if (!value)
        return false;
    WarnSurplusDevices = (*value & 0x1) != 0;
    WarnTooMuchLogging = (*value & 0x2) != 0;
    return true;
}

void NotificationOptions::Save() const
{
    SaveOption(kNotificationOptions, (WarnSurplusDevices ? 0x1 : 0) | (WarnTooMuchLogging ? 0x2 : 0));
}

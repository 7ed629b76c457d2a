/*
 * Layers an optional locale file over the channel list the filer holds, and merges edited channels
 * into a separate user file. Both paths are found the same way: read the setting, test that the
 * file is there, otherwise choose one and store the result. Construction touches the locale part
 * only after the parent has loaded, so filers are built from the parent down. A save works on a
 * copy of the filer's list, with the user file read over it and the accepted channels on top.
 */
#include "channels/dictionary/locale_chan_list_filer.h"

#include "channels/dictionary/channel_file_choice.h"
#include "channels/dictionary/filer_files.h"
#include "channels/dictionary/filer_messages.h"
#include "channels/dictionary/vendor_settings.h"
#include "foundation/file_exceptions.h"
#include "foundation/file_open.h"
#include "foundation/file_utils.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "platform/paths.h"

#include <QFile>
#include <QSaveFile>

#include <sstream>

namespace {

const char* const kLocaleSetting = "Locale Channel List";
const char* const kUserSetting = "User Channel List";
// Stored in place of an empty path, because an empty setting reads as unset and brings the choice
// up again.
const char* const kNoLocaleFile = "<<none>>";
const char* const kQuietLocaleFile = "All channels metric.chz";
const char* const kUserFileName = "user.chn";
const char* const kBackupPrefix = "user backup - ";
const char* const kBackupSuffix = ".bak";
constexpr int kBackupDigits = 3;
// Older backups kept before the current file becomes the newest.
constexpr int kOlderBackups = 9;

const char* const kLocaleCorrupt = "The localised channel file is corrupt.";
const char* const kUserCorrupt = "The user channel file is corrupt.\n";

// Lets exceptions through: each caller turns them into a message with its own text.
void ReadFileOver(ChannelList& list, const std::string& fileName)
{
    const std::unique_ptr<std::istream> in = OpenFileForRead(fileName);
    list.Read(*in, ReadAllOverrides, nullptr);
}

} // namespace

// Having no locale file still counts as loaded, since ReadLocaleFile answers true for an empty
// name.
CLocaleChanListFiler::CLocaleChanListFiler(CChannelListFiler* parent) : CChannelListFiler(parent)
{
    if (parent == nullptr || !parent->IsLoaded())
        return;
    m_loaded = ReadLocaleFile(GetLocaleFileName());
}

std::string CLocaleChanListFiler::GetLocaleFileName()
{
    std::string name = ReadVendorSetting(kLocaleSetting);
    if (name == kNoLocaleFile)
        return std::string();
    if (name.empty() || !ChannelFileExists(name)) {
        if (IsFilerQuiet()) {
            const std::string fallback = AppendPathName(GetNamedDirectory(LocaleChannelFilesDir, true), kQuietLocaleFile);
            name = ChannelFileExists(fallback) ? fallback : std::string();
        } else {
            name = SelectLocaleFile();
        }
    }
    // Runs even when the setting's own file was found, so a path read from the machine's key ends
    // up in the user's key too.
    StoreLocaleFileName(name);
    return name;
}

std::string CLocaleChanListFiler::GetStoredLocaleFileName()
{
    return ReadVendorSetting(kLocaleSetting);
}

bool CLocaleChanListFiler::ReadLocaleFile(const std::string& fileName)
{
    if (fileName.empty())
        return true;
    if (!ChannelFileExists(fileName))
        return false;
    try {
        ReadFileOver(*GetChannelList(), fileName);
        return true;
    } catch (const std::exception& error) {
        ShowFilerMessage(ChannelFileReadFailure(error, kLocaleCorrupt), MB_OK | MB_ICONINFORMATION, IDOK);
        return false;
    }
}

std::string CLocaleChanListFiler::SelectLocaleFile()
{
    return SelectChannelListFile(kLocaleFileLayer, true);
}

void CLocaleChanListFiler::StoreLocaleFileName(const std::string& path)
{
    WriteVendorSetting(kLocaleSetting, path.empty() ? std::string(kNoLocaleFile) : path);
}

// The path returned need not exist yet: when nothing is chosen it is the default name, and the
// first save creates the file. ReadUserFile and BackupUserFile therefore both accept a missing
// file.
std::string CLocaleChanListFiler::GetUserFileName()
{
    std::string name = ReadVendorSetting(kUserSetting);
    if (!name.empty() && ChannelFileExists(name))
        return name;
    name = SelectChannelListFile(kUserFileLayer, true);
    if (name.empty())
        name = AppendPathName(GetNamedDirectory(UserChannelFilesDir, true), kUserFileName);
    WriteVendorSetting(kUserSetting, name);
    return name;
}

void CLocaleChanListFiler::ReadUserFile(ChannelList& list, const std::string& fileName)
{
    if (fileName.empty() || !ChannelFileExists(fileName))
        return;
    try {
        ReadFileOver(list, fileName);
    } catch (const std::exception& error) {
        ShowFilerMessage(ChannelFileReadFailure(error, kUserCorrupt), MB_OK | MB_ICONINFORMATION, IDOK);
    }
}

std::string CLocaleChanListFiler::BackupUserFile(const std::string& fileName)
{
    const std::string prefix = AppendPathName(GetNamedDirectory(UserChannelFilesDir, true), kBackupPrefix);
    const std::string backup = NextNumberedFileName(prefix, kBackupDigits, kBackupSuffix);
    // Nine older backups stay, so the copy below makes at most ten; the question marks stand for
    // the digits of the number.
    PruneOldestFiles(prefix + std::string(kBackupDigits, '?') + kBackupSuffix, kOlderBackups);
    if (!ChannelFileExists(fileName))
        return std::string();
    const QString from = AnsiToUnicode(fileName);
    const QString to = AnsiToUnicode(backup);
    // A copy, not a move: the file stays whole under its name until the new
    // one replaces it.
    if (QFile::copy(from, to))
        return backup;
    throw EFileCantWrite(backup);
}

// Later layers win. Say channel 5 is "A" in the filer's list, "B" in the user file and "C" in
// source: "C" is written if the filter accepts 5, and "B" stays if it does not. If source has "A"
// again, nothing differs from the filer's list and the override disappears from the file.
void CLocaleChanListFiler::SaveUserChannels(const ChannelList& source, ChanIdFilter* filter)
{
    ChannelList merged(*GetChannelList());
    // Resolved once, so the user is asked at most once per save.
    const std::string fileName = GetUserFileName();
    ReadUserFile(merged, fileName);
    for (const auto& [id, channel] : source.GetChannels()) {
        if (filter != nullptr && !filter->Accept(id))
            continue;
        CHANNEL_LIST_ENTRY entry;
        source.TryGetChannel(id, entry);
        merged.SetChannel(id, entry);
    }

    // The new file is complete on disk before the previous one moves aside.
    std::ostringstream bytes(std::ios::out | std::ios::binary);
    merged.WriteOverrides(*GetChannelList(), true, bytes, nullptr);
    const std::string data = bytes.str();
    const QString target = AnsiToUnicode(fileName);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        throw EFileCantWrite();
    // Flushing here brings out a failed write before a backup is made and while the previous file
    // is untouched.
    if (file.write(data.data(), static_cast<qint64>(data.size())) != static_cast<qint64>(data.size()) ||
        !file.flush()) {
        file.cancelWriting();
        throw EFileWrite(fileName);
    }
    // If this throws, the uncommitted QSaveFile drops its temporary file on destruction and the
    // user file keeps its contents.
    const std::string backup = BackupUserFile(fileName);
    if (!file.commit()) {
        // The backup goes back into place only if the failed commit left nothing under the user
        // file's name.
        if (!backup.empty() && !ChannelFileExists(fileName))
            QFile::rename(AnsiToUnicode(backup), target);
        throw EFileWrite(fileName);
    }
}

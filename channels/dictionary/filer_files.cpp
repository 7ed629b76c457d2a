/*
 * File helpers for the filers: an existence test, the choice of text for a failed read, and the
 * pruning of old files down to a limit.
 */
#include "channels/dictionary/filer_files.h"

#include "foundation/file_exceptions.h"
#include "foundation/file_utils.h"
#include "platform/ansi_text.h"
#include "platform/file_status.h"
#include "platform/paths.h"

#include <QFile>
#include <QFileInfo>

bool ChannelFileExists(const std::string& path)
{
    return !path.empty() && GetPathKind(path) == PathKind::Regular;
}

std::string ChannelFileReadFailure(const std::exception& error, const std::string& corruptText)
{
    if (dynamic_cast<const EFileCantRead*>(&error) || dynamic_cast<const EFileNotFound*>(&error))
        return UnicodeToAnsi(static_cast<const Exception&>(error).Message());
    return corruptText;
}

void PruneOldestFiles(const std::string& pattern, int limit)
{
    SortedFileMap files;
    FindFilesSorted(files, pattern, PlainFilesMask);
    const std::string folder = pattern.substr(0, FileNamePosition(pattern));
    // A negative limit counts as 0 and removes every match; with five files and a limit of 2,
    // three passes run.
    while (files.size() > static_cast<std::size_t>(limit < 0 ? 0 : limit)) {
        auto oldest = files.begin();
        for (auto it = files.begin(); it != files.end(); ++it) {
            // Strictly less, so among equal times the earlier map entry stays chosen.
            if (it->second.LastWriteTime < oldest->second.LastWriteTime)
                oldest = it;
        }
        QFile::remove(AnsiToUnicode(folder + oldest->first));
        // The entry leaves the map whether or not the file could be deleted, so the loop ends.
        files.erase(oldest);
    }
}

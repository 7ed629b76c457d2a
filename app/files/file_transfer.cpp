/*
 * Renames and copies files so that a copy gets its final name only once its data is complete. Both
 * copy functions share WriteCopyBeside, which fills, syncs and closes a temporary in the
 * destination's folder, and they differ only in the rename that follows. If that rename fails they
 * remove the temporary; if it succeeds the folder is synced as well.
 */
#include "app/files/file_transfer.h"

#include "foundation/file_open.h"
#include "foundation/file_utils.h"
#include "platform/exception.h"
#include "platform/file_handle.h"
#include "platform/file_names.h"
#include "platform/file_status.h"
#include "platform/paths.h"

#include <QRandomGenerator>

#include <cstdio>

namespace {

bool CopyContents(FileHandle& from, FileHandle& to)
{
    char buffer[64 * 1024];
    for (;;) {
        const long got = from.Read(buffer, sizeof buffer);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!to.WriteAll(buffer, static_cast<std::size_t>(got)))
            return false;
    }
}

// The folder's entry is made durable too, so a crash cannot lose the new name.
void SyncFolderOf(const std::string& path)
{
    SyncFolderEntries(path.substr(0, FileNamePosition(path)));
}

// Writes a synced copy of the source beside the destination and returns its
// path; "" when that fails (nothing is left behind then).
std::string WriteCopyBeside(const std::string& from, const std::string& to)
{
    FileHandle source;
    try {
        source = OpenFileHandleForRead(from);
    } catch (const Exception&) {
        return {};
    }
    FileTimes times;
    if (!source.GetTimes(times))
        return {};
    const std::string temporary = TemporaryPathBeside(to);
    FileHandle copy;
    if (!copy.CreateNew(temporary, 0666))
        return {};
    // The order matters: the times are set after the last write, since writing would move the
    // modification time on, and the handle is closed before the caller renames the file. The chain
    // stops at the first failure, and a failing Close counts as one too.
    const bool ok = CopyContents(source, copy) && copy.Sync() && copy.SetTimes(times) && copy.Close();
    if (!ok) {
        RemoveFileName(temporary);
        return {};
    }
    return temporary;
}

} // namespace

// Splits the name at its last dot: "docs/a.b.txt" becomes "docs/.a.b~0012abcd.txt" when the random
// number is 0x12abcd. A name without a dot gets no extension.
std::string TemporaryPathBeside(const std::string& path)
{
    const std::size_t namePos = FileNamePosition(path);
    const std::string folder = path.substr(0, namePos);
    const std::string name = path.substr(namePos);
    const std::size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    const std::string title = name.substr(0, dot == std::string::npos ? name.size() : dot);
    for (;;) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "%08x", QRandomGenerator::global()->generate());
        const std::string candidate = folder + "." + title + "~" + tag + extension;
        // Nothing is created here, so the name is known to be free only at this moment; a taken
        // one leads to another random number.
        if (!PathNameTaken(candidate))
            return candidate;
    }
}

bool RenameFileNoReplace(const std::string& from, const std::string& to)
{
    if (!RenamePathNoReplace(from, to))
        return false;
    SyncFolderOf(to);
    return true;
}

bool CopyFileNoReplace(const std::string& from, const std::string& to)
{
    const std::string temporary = WriteCopyBeside(from, to);
    if (temporary.empty())
        return false;
    if (!RenamePathNoReplace(temporary, to)) {
        RemoveFileName(temporary);
        return false;
    }
    SyncFolderOf(to);
    return true;
}

bool CopyFileReplacing(const std::string& from, const std::string& to)
{
    const std::string temporary = WriteCopyBeside(from, to);
    if (temporary.empty())
        return false;
    if (!RenamePath(temporary, to)) {
        RemoveFileName(temporary);
        return false;
    }
    SyncFolderOf(to);
    return true;
}

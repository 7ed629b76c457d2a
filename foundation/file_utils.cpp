#include "foundation/file_utils.h"

#include "foundation/file_exceptions.h"
#include "foundation/string_utils.h"
#include "platform/ansi_text.h"
#include "platform/integer_text.h"

#include <cerrno>
#include <cstdint>

namespace {

// The platform's trim: every character up to and including the space goes.
std::string TrimControls(const std::string& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
        --last;
    return text.substr(first, last - first);
}

void EnsureDirectory(const std::string& folder)
{
    if (DirectoryExists(folder))
        return;
    const int error = MakeDirectory(folder);
    // Someone else may have made it since we looked.
    if (error == 0 || (error == EEXIST && DirectoryExists(folder)))
        return;
    throw ESystemError("Error creating directory " + folder, error);
}

} // namespace

std::string AppendPathName(const std::string& folder, const std::string& name)
{
    if (EndsWithPathDelimiter(folder))
        return folder + name;
    return folder + PathDelimiter + name;
}

std::string IncludeTrailingBackslash(const std::string& path)
{
    if (path.empty() || EndsWithPathDelimiter(path))
        return path;
    return path + PathDelimiter;
}

std::string ExtractFileTitle(const std::string& path)
{
    const std::string name = path.substr(FileNamePosition(path));
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string GetApplicationDirectory()
{
    const std::string program = ApplicationFileName();
    const std::size_t namePos = FileNamePosition(program);
    return namePos == 0 ? std::string() : program.substr(0, namePos);
}

void CreateDirectoryPath(const std::string& path)
{
    // No cut to a length: a path the system cannot take fails with its error
    // rather than making a shorter folder.
    std::string folder = TrimControls(path);
    if (folder.size() > 1 && EndsWithPathDelimiter(folder))
        folder.pop_back();

    for (std::size_t pos = folder.find(PathDelimiter); pos != std::string::npos;
         pos = folder.find(PathDelimiter, pos + 1)) {
        // An empty prefix is the file system root: it always exists.
        if (pos > 0)
            EnsureDirectory(folder.substr(0, pos));
    }
    EnsureDirectory(folder);
}

void FindFilesSorted(SortedFileMap& files, const std::string& pattern, int mask)
{
    files.clear();
    for (FileSearchRecord& record : FindFiles(pattern, mask)) {
        std::string key = UnicodeToAnsi(record.Name);
        files.emplace(std::move(key), std::move(record));
    }
}

std::string NextNumberedFileName(const std::string& prefix, int width, const std::string& suffix)
{
    if (width < 0)
        width = 0;
    SortedFileMap files;
    FindFilesSorted(files, prefix + std::string(static_cast<std::size_t>(width), '?') + suffix, AnyFileMask);

    const std::size_t front = prefix.size() - FileNamePosition(prefix);
    const std::size_t back = suffix.size();
    // 64-bit, so that a name holding the largest 32-bit number still counts.
    std::int64_t number = 0;
    for (const auto& entry : files) {
        const std::string& name = entry.first;
        const int value = name.size() >= front + back
            ? StrToIntDef(name.substr(front, name.size() - front - back), -1)
            : -1;
        if (std::int64_t(value) + 1 > number)
            number = std::int64_t(value) + 1;
    }
    return FormatString("%s%0*lld%s", prefix.c_str(), width, static_cast<long long>(number), suffix.c_str());
}

bool FindFilesInDirectory(const QString& folder, const QString& pattern, QStringList* list)
{
    if (folder.isEmpty() || list == nullptr)
        return false;
    for (const FileSearchRecord& record : FindFiles(folder, pattern, PlainFilesMask)) {
        if (!record.Name.isEmpty())
            list->append(record.Name);
    }
    return true;
}

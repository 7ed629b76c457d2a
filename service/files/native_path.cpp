#include "service/files/native_path.h"

#include "service/common/text_conversion.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace qrn::files {

std::string Native(const std::wstring& path)
{
    return ToUtf8(path);
}

std::wstring FromNative(const std::string& path)
{
    return FromUtf8(path);
}

std::uint32_t AttributesOf(const struct stat& status, const std::string& name)
{
    std::uint32_t attributes = 0;
    if (S_ISDIR(status.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else if (S_ISREG(status.st_mode))
        attributes |= FILE_ATTRIBUTE_ARCHIVE;
    else if (S_ISLNK(status.st_mode))
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    else
        attributes |= FILE_ATTRIBUTE_SYSTEM;
    if (!name.empty() && name[0] == '.' && !IsDotOrDotDot(name))
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (!(status.st_mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

bool IsDotOrDotDot(const std::string& name)
{
    return name == "." || name == "..";
}

bool MoveToTrash(const std::wstring& path)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty() && !QDir(data).exists() && QDir().mkpath(data))
        QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile file(QString::fromStdWString(path));
    return file.moveToTrash();
}

namespace {

wchar_t FoldAscii(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? wchar_t(c + (L'a' - L'A')) : c;
}

bool Match(const wchar_t* pattern, const wchar_t* name)
{
    // Iterative, backtracking to the last star only: linear in practice.
    const wchar_t* starPattern = nullptr;
    const wchar_t* starName = nullptr;
    while (*name) {
        if (*pattern == L'*') {
            starPattern = ++pattern;
            starName = name;
        } else if (*pattern == L'?' || FoldAscii(*pattern) == FoldAscii(*name)) {
            ++pattern;
            ++name;
        } else if (starPattern) {
            pattern = starPattern;
            name = ++starName;
        } else {
            return false;
        }
    }
    while (*pattern == L'*')
        ++pattern;
    return !*pattern;
}

} // namespace

bool MatchesWildcard(const std::wstring& pattern, const std::wstring& name)
{
    return pattern == L"*.*" || Match(pattern.c_str(), name.c_str());
}

} // namespace qrn::files

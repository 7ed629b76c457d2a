#include "service/files/file_path.h"

#include "service/files/native_path.h"

#include <QString>
#include <QUrl>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace qrn {

using files::FromNative;
using files::Native;

namespace {

bool Fits(const std::wstring& text)
{
    return text.size() <= kMaxPathLength;
}

bool IsAbsolute(const std::wstring& text)
{
    return !text.empty() && text[0] == L'/';
}

// The absolute form of a path, against the current folder; empty when the
// current folder cannot be had or the result is too long.
std::wstring FullPath(const std::wstring& text)
{
    std::wstring full = text;
    if (!IsAbsolute(text)) {
        std::error_code error;
        const std::filesystem::path current = std::filesystem::current_path(error);
        if (error)
            return {};
        full = FromNative(current.native()) + L"/" + text;
    }
    full = FromNative(std::filesystem::path(Native(full)).lexically_normal().native());
    return Fits(full) ? full : std::wstring();
}

// Where the last name begins; npos when the text has no separator.
std::size_t FilePartStart(const std::wstring& text)
{
    const std::size_t slash = text.rfind(L'/');
    return slash == std::wstring::npos ? 0 : slash + 1;
}

// The dot that starts the last name's extension, or npos.
std::size_t ExtensionStart(const std::wstring& text)
{
    const std::size_t dot = text.rfind(L'.');
    return dot != std::wstring::npos && dot >= FilePartStart(text) ? dot : std::wstring::npos;
}

std::int64_t Nanoseconds(const statx_timestamp& time)
{
    return std::int64_t(time.tv_sec) * 1000000000 + time.tv_nsec;
}

bool PathExists(const std::string& native, bool followLinks)
{
    struct stat status {};
    return (followLinks ? ::stat(native.c_str(), &status) : ::lstat(native.c_str(), &status)) == 0;
}

// The relative path from a folder to a path, "./" in front when it does not
// climb; empty when there is none.
std::wstring RelativeFrom(const std::wstring& folder, const std::wstring& to)
{
    if (!IsAbsolute(folder) || !IsAbsolute(to))
        return {};
    const std::filesystem::path relative =
        std::filesystem::path(Native(to)).lexically_relative(std::filesystem::path(Native(folder)));
    if (relative.empty())
        return {};
    std::wstring text = FromNative(relative.native());
    if (text != L"." && text.rfind(L"..", 0) != 0)
        text = L"./" + text;
    return text;
}

} // namespace

CFilePath::CFilePath(const std::wstring& text)
{
    Assign(text);
}

CFilePath::CFilePath(const std::wstring& folder, const std::wstring& name) : CFilePath(folder)
{
    Combine(name);
}

CFilePath::CFilePath(const CFilePath& folder, const std::wstring& name) : m_text(folder.m_text)
{
    Combine(name);
}

void CFilePath::Assign(const std::wstring& text)
{
    m_text = text;
    Normalize();
}

void CFilePath::Clear()
{
    m_text.clear();
}

void CFilePath::Normalize()
{
    if (!IsAbsolute(m_text) || !Fits(m_text))
        return;
    m_text = FromNative(std::filesystem::path(Native(m_text)).lexically_normal().native());
}

void CFilePath::Combine(const std::wstring& part)
{
    std::wstring combined;
    if (IsAbsolute(part) || m_text.empty())
        combined = part;
    else if (part.empty())
        combined = m_text;
    else
        combined = m_text.back() == L'/' ? m_text + part : m_text + L"/" + part;
    if (Fits(combined))
        Assign(combined);
}

std::wstring CFilePath::Quoted() const
{
    return L"\"" + m_text + L"\"";
}

bool CFilePath::IsRoot() const
{
    return m_text == L"/";
}

bool CFilePath::IsRelative() const
{
    return !IsAbsolute(m_text);
}

bool CFilePath::Exists() const
{
    return !m_text.empty() && PathExists(Native(m_text), true);
}

bool CFilePath::IsDirectory() const
{
    struct stat status {};
    return !m_text.empty() && ::stat(Native(m_text).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

CFilePath CFilePath::GetDirectory() const
{
    const std::wstring full = FullPath(m_text);
    if (full.empty())
        return {};
    const std::size_t filePart = FilePartStart(full);
    if (filePart == full.size())
        return CFilePath(full);
    // A name right below the root keeps the root's separator.
    return CFilePath(full.substr(0, filePart == 1 ? 1 : filePart - 1));
}

std::wstring CFilePath::GetFileName(bool withExtension) const
{
    const std::wstring full = FullPath(m_text);
    if (full.empty())
        return {};
    std::wstring name = full.substr(FilePartStart(full));
    if (!withExtension) {
        const std::size_t dot = name.rfind(L'.');
        if (dot != std::wstring::npos)
            name.erase(dot);
    }
    return name;
}

std::wstring CFilePath::GetExtension() const
{
    const std::wstring name = GetFileName(true);
    const std::size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

void CFilePath::AddExtension(const std::wstring& extension)
{
    const std::wstring dotted = !extension.empty() && extension[0] == L'.' ? extension : L"." + extension;
    if (m_text.size() >= dotted.size() && m_text.compare(m_text.size() - dotted.size(), dotted.size(), dotted) == 0)
        return;
    if (Fits(m_text + dotted))
        Assign(m_text + dotted);
}

void CFilePath::RemoveExtension()
{
    std::wstring text = m_text;
    const std::size_t dot = ExtensionStart(text);
    if (dot != std::wstring::npos)
        text.erase(dot);
    Assign(text);
}

void CFilePath::RemoveBlanks()
{
    const std::size_t first = m_text.find_first_not_of(L' ');
    if (first == std::wstring::npos) {
        Assign(std::wstring());
        return;
    }
    Assign(m_text.substr(first, m_text.find_last_not_of(L' ') - first + 1));
}

void CFilePath::RemoveBackslash()
{
    std::wstring text = m_text;
    if (text.size() > 1 && text.back() == L'/')
        text.pop_back();
    Assign(text);
}

void CFilePath::ChangeExtension(const std::wstring& extension)
{
    RemoveExtension();
    AddExtension(extension);
}

bool CFilePath::MakeRelativeTo(const CFilePath& base)
{
    const std::wstring relative = RelativeFrom(base.m_text, m_text);
    if (relative.empty() || !Fits(relative))
        return false;
    Assign(relative);
    return true;
}

CFilePath CFilePath::RelativePathTo(const CFilePath& other) const
{
    const std::wstring from = IsDirectory() ? m_text : (IsAbsolute(m_text) ? GetDirectory().m_text : std::wstring());
    const std::wstring relative = RelativeFrom(from, other.m_text);
    return relative.empty() ? other : CFilePath(relative);
}

bool CFilePath::GetAttributes(FileAttributeData& data) const
{
    data = FileAttributeData{};
    if (m_text.empty())
        return false;
    const std::string native = Native(m_text);
    struct statx status {};
    if (::statx(AT_FDCWD, native.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &status) != 0)
        return false;
    struct stat plain {};
    plain.st_mode = status.stx_mode;
    data.attributes = files::AttributesOf(plain, Native(GetFileName(true)));
    if (status.stx_mask & STATX_BTIME)
        data.creationTime = Nanoseconds(status.stx_btime);
    data.lastAccessTime = Nanoseconds(status.stx_atime);
    data.lastWriteTime = Nanoseconds(status.stx_mtime);
    data.size = status.stx_size;
    return true;
}

bool CFilePath::GetFileSize(std::uint64_t& size) const
{
    if (m_text.empty())
        return false;
    const int fd = ::open(Native(m_text).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    const bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    ::close(fd);
    if (ok)
        size = std::uint64_t(status.st_size);
    return ok;
}

bool CFilePath::CreateDirectories() const
{
    if (m_text.empty())
        return false;
    if (Exists() || IsRoot())
        return true;
    const CFilePath parent = GetDirectory();
    if (parent.IsEmpty() || parent.m_text == m_text || !parent.CreateDirectories())
        return false;
    return ::mkdir(Native(m_text).c_str(), 0777) == 0;
}

bool CFilePath::CreateParentDirectories() const
{
    return GetDirectory().CreateDirectories();
}

bool CFilePath::Delete() const
{
    if (m_text.empty())
        return false;
    const std::string native = Native(m_text);
    if (!PathExists(native, false))
        return false;
    struct stat status {};
    if (::lstat(native.c_str(), &status) != 0 || S_ISDIR(status.st_mode))
        return false;
    return ::unlink(native.c_str()) == 0;
}

bool CFilePath::DeleteToRecycleBin() const
{
    if (m_text.empty() || !PathExists(Native(m_text), false))
        return false;
    return files::MoveToTrash(m_text);
}

bool CFilePath::Touch() const
{
    return !m_text.empty() && ::utimensat(AT_FDCWD, Native(m_text).c_str(), nullptr, 0) == 0;
}

bool CFilePath::Rename(const CFilePath& newPath)
{
    if (m_text.empty() || newPath.IsEmpty() || !PathExists(Native(m_text), false))
        return false;
    if (std::rename(Native(m_text).c_str(), Native(newPath.m_text).c_str()) != 0)
        return false;
    m_text = newPath.m_text;
    return true;
}

bool CFilePath::ToFileUrl(std::wstring& url) const
{
    std::string narrow;
    if (!ToFileUrl(narrow))
        return false;
    url = FromNative(narrow);
    return true;
}

bool CFilePath::ToFileUrl(std::string& url) const
{
    if (!IsAbsolute(m_text))
        return false;
    url = QUrl::fromLocalFile(QString::fromStdWString(m_text)).toEncoded().toStdString();
    return true;
}

} // namespace qrn

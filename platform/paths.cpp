#include "platform/paths.h"

#include "platform/ansi_text.h"
#include "platform/file_status.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

bool IsPathDelimiter(char c)
{
    return c == PathDelimiter;
}

bool EndsWithPathDelimiter(const std::string& path)
{
    return !path.empty() && IsPathDelimiter(path.back());
}

std::size_t FileNamePosition(const std::string& path)
{
    const std::size_t pos = path.rfind(PathDelimiter);
    return pos == std::string::npos ? 0 : pos + 1;
}

bool IsAbsolutePath(const std::string& path)
{
    return !path.empty() && IsPathDelimiter(path.front());
}

namespace {

// Marks a byte of a native name that the file-name encoding cannot decode;
// the code page leaves this byte undefined, so no text of the program means
// it otherwise.
constexpr char kRawByteMark = '\x81';

// The length of the well-formed UTF-8 sequence at the position, 0 when the
// byte there does not start one.
int Utf8SequenceLength(const QByteArray& bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    int length = 0;
    unsigned char low = 0x80, high = 0xBF; // the second byte's range
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at + length > bytes.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (int i = 2; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

} // namespace

QByteArray NativePath(const std::string& path)
{
    if (path.find(kRawByteMark) == std::string::npos)
        return QFile::encodeName(AnsiToUnicode(path));
    QByteArray native;
    std::string text;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == kRawByteMark && i + 1 < path.size()) {
            native += QFile::encodeName(AnsiToUnicode(text));
            text.clear();
            native += path[++i];
        } else {
            text += path[i];
        }
    }
    return native + QFile::encodeName(AnsiToUnicode(text));
}

std::string PathFromNative(const QByteArray& native)
{
    std::string path;
    path.reserve(static_cast<std::size_t>(native.size()));
    for (qsizetype i = 0; i < native.size();) {
        const int length = Utf8SequenceLength(native, i);
        if (length == 1) {
            path += native[i++];
            continue;
        }
        const QByteArray sequence = native.mid(i, length);
        const QString decoded = QFile::decodeName(sequence);
        if (length > 0 && QFile::encodeName(decoded) == sequence && decoded != QChar(kRawByteMark & 0xFF)) {
            const std::string text = UnicodeToAnsi(decoded);
            // A character outside the code page would come back as another.
            if (AnsiToUnicode(text) == decoded) {
                path += text;
                i += length;
                continue;
            }
        }
        // Bytes the encoding cannot decode, characters the code page lacks
        // (or the mark's own character) are kept as they are, so that the
        // name opens again.
        for (const qsizetype end = i + std::max(length, 1); i < end; ++i) {
            path += kRawByteMark;
            path += native[i];
        }
    }
    return path;
}

QString NativePathText(const std::string& path)
{
    return QFile::decodeName(NativePath(path));
}

std::string PathFromNativeText(const QString& path)
{
    return PathFromNative(QFile::encodeName(path));
}

bool DirectoryExists(const std::string& path)
{
    return !path.empty() && GetPathKind(path) == PathKind::Folder;
}

int MakeDirectory(const std::string& path)
{
    if (::mkdir(NativePath(path).constData(), 0777) == 0)
        return 0;
    return errno;
}

std::string ApplicationFileName()
{
    // The link's length is not known beforehand: grow until it fits.
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        if (static_cast<std::size_t>(n) < buffer.size())
            return PathFromNative(QByteArray(buffer.data(), static_cast<qsizetype>(n)));
        buffer.resize(buffer.size() * 2);
    }
}

namespace {

bool InOwnGroups(gid_t gid)
{
    if (gid == ::getegid())
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    for (int i = 0; i < got; ++i) {
        if (groups[static_cast<std::size_t>(i)] == gid)
            return true;
    }
    return false;
}

// By the permission bits of the class the user falls in, so that the answer
// does not depend on privileges that bypass them.
bool IsReadOnlyForUser(const struct stat& st)
{
    if (st.st_uid == ::geteuid())
        return (st.st_mode & S_IWUSR) == 0;
    if (InOwnGroups(st.st_gid))
        return (st.st_mode & S_IWGRP) == 0;
    return (st.st_mode & S_IWOTH) == 0;
}

bool MatchFrom(const std::vector<char32_t>& name, const std::vector<char32_t>& pattern)
{
    std::size_t n = 0, p = 0;
    std::size_t starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

std::vector<char32_t> CodePoints(const QString& text)
{
    const QList<uint> ucs4 = text.toUcs4();
    return std::vector<char32_t>(ucs4.begin(), ucs4.end());
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

QString UnescapeMountField(const QByteArray& field)
{
    // The mount list writes blanks, tabs, newlines and backslashes as \ooo.
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = digits.size() == 3;
            for (char d : digits)
                ok = ok && d >= '0' && d <= '7';
            if (ok) {
                out.append(static_cast<char>(digits.toInt(nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QFile::decodeName(out);
}

bool IsUnder(const QString& path, const QString& mountPoint)
{
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == mountPoint || path.startsWith(mountPoint + QLatin1Char('/'));
}

// The path with its existing part's links resolved, so that a link into a
// mounted file system counts for that file system; the rest stays as written.
QString ResolvePath(const QString& absolute)
{
    QString existing = QDir::cleanPath(absolute);
    QString rest;
    for (;;) {
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        if (!canonical.isEmpty())
            return QDir::cleanPath(canonical + rest);
        if (existing == QLatin1String("/"))
            return QDir::cleanPath(absolute);
        const qsizetype cut = existing.lastIndexOf(QLatin1Char('/'));
        rest = existing.mid(cut) + rest;
        existing = cut <= 0 ? QStringLiteral("/") : existing.left(cut);
    }
}

bool ReadsOne(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.readAll().trimmed() == "1";
}

} // namespace

bool MatchesFilePattern(const QString& name, const QString& pattern)
{
    const std::vector<char32_t> n = CodePoints(name);
    if (MatchFrom(n, CodePoints(pattern)))
        return true;
    // "name.*" also finds a name that has no extension at all.
    if (pattern.endsWith(QLatin1String(".*")))
        return MatchFrom(n, CodePoints(pattern.left(pattern.size() - 2)));
    return false;
}

std::vector<FileSearchRecord> FindFiles(const std::string& pattern, int mask)
{
    const std::size_t namePos = FileNamePosition(pattern);
    std::string folder = pattern.substr(0, namePos);
    if (folder.size() > 1 && EndsWithPathDelimiter(folder))
        folder.pop_back();
    return FindFiles(AnsiToUnicode(folder), AnsiToUnicode(pattern.substr(namePos)), mask);
}

std::vector<FileSearchRecord> FindFiles(const QString& folder, const QString& namePattern, int mask)
{
    std::vector<FileSearchRecord> found;
    const QByteArray nativeFolder = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    std::unique_ptr<DIR, DirCloser> dir(::opendir(nativeFolder.constData()));
    if (!dir)
        return found;
    const int dirFd = ::dirfd(dir.get());
    const int excluded = (FileAttrHidden | FileAttrSystem | FileAttrVolume | FileAttrDirectory) & ~mask;

    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray nativeName(entry->d_name);
        if (nativeName == "." || nativeName == "..")
            continue;
        const QString name = QFile::decodeName(nativeName);
        if (!MatchesFilePattern(name, namePattern))
            continue;

        struct stat st {};
        int attributes = 0;
        bool resolved = ::fstatat(dirFd, entry->d_name, &st, 0) == 0;
        if (!resolved && ::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone since it was listed
        if (resolved && S_ISDIR(st.st_mode))
            attributes |= FileAttrDirectory;
        else if (!resolved || !S_ISREG(st.st_mode))
            attributes |= FileAttrSystem;
        if (nativeName.startsWith('.'))
            attributes |= FileAttrHidden;
        if (IsReadOnlyForUser(st))
            attributes |= FileAttrReadOnly;
        if (attributes & excluded)
            continue;

        FileSearchRecord record;
        record.Name = name;
        record.Attributes = attributes;
        record.Size = S_ISREG(st.st_mode) ? static_cast<std::int64_t>(st.st_size) : 0;
        record.LastWriteTime = QDateTime::fromMSecsSinceEpoch(
            static_cast<qint64>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
        found.push_back(std::move(record));
    }
    return found;
}

MountTable MountTable::System()
{
    return Load(QStringLiteral("/proc/self/mounts"), QStringLiteral("/sys/block"));
}

MountTable MountTable::Load(const QString& mountsFile, const QString& sysBlockDir)
{
    MountTable table;
    table.m_sysBlockDir = sysBlockDir;
    QFile file(mountsFile);
    if (!file.open(QIODevice::ReadOnly))
        return table;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2 || fields[1].isEmpty() || fields[1][0] != '/')
            continue;
        table.m_mounts.push_back({QDir::cleanPath(UnescapeMountField(fields[1])), UnescapeMountField(fields[0])});
    }
    return table;
}

std::string MountTable::DriveOf(const std::string& path) const
{
    if (!IsAbsolutePath(path))
        return {};
    const QString resolved = ResolvePath(AnsiToUnicode(path));
    const Mount* best = nullptr;
    for (const Mount& mount : m_mounts) {
        // Later entries are mounted over earlier ones at the same point.
        if (IsUnder(resolved, mount.MountPoint) && (!best || mount.MountPoint.size() >= best->MountPoint.size()))
            best = &mount;
    }
    return UnicodeToAnsi(best ? best->MountPoint : QStringLiteral("/"));
}

bool MountTable::IsRemovable(const std::string& drive) const
{
    const QString wanted = QDir::cleanPath(AnsiToUnicode(drive));
    const Mount* found = nullptr;
    for (const Mount& mount : m_mounts) {
        if (mount.MountPoint == wanted)
            found = &mount;
    }
    if (!found || !found->Device.startsWith(QLatin1String("/dev/")))
        return false;

    // /dev/disk/by-… names are links to the device node.
    const QString canonical = QFileInfo(found->Device).canonicalFilePath();
    const QString device = QFileInfo(canonical.isEmpty() ? found->Device : canonical).fileName();
    if (device.isEmpty())
        return false;
    const QDir sysBlock(m_sysBlockDir);
    if (sysBlock.exists(device))
        return ReadsOne(sysBlock.filePath(device + QLatin1String("/removable")));
    // A partition: its folder lies inside the folder of its disk.
    const QStringList disks = sysBlock.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& disk : disks) {
        if (QFileInfo(sysBlock.filePath(disk + QLatin1Char('/') + device)).isDir())
            return ReadsOne(sysBlock.filePath(disk + QLatin1String("/removable")));
    }
    return false;
}

std::string ExtractDrive(const std::string& path)
{
    return MountTable::System().DriveOf(path);
}

bool IsRemovableDrive(const std::string& drive)
{
    return MountTable::System().IsRemovable(drive);
}

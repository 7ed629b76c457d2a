#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// The one place that knows how this platform writes paths. The program's paths
// are 8-bit (Windows-1252) texts joined with PathDelimiter; the functions here
// turn them into the file system's own names and back. There are no drive
// letters: a path's "drive" is the mounted file system that holds it.

inline constexpr char PathDelimiter = '/';

bool IsPathDelimiter(char c);
bool EndsWithPathDelimiter(const std::string& path);
// Index of the first character of the path's last name (0 when it has no folder).
std::size_t FileNamePosition(const std::string& path);
bool IsAbsolutePath(const std::string& path);

// Program path text <-> the file system's bytes. A byte of a name that the
// file-name encoding cannot decode is kept as the code page's undefined byte
// 0x81 followed by the byte itself, so that every name the system gives
// opens again and never names another file (U+0081 itself is kept so too).
QByteArray NativePath(const std::string& path);
std::string PathFromNative(const QByteArray& native);
// The same for the toolkit's path texts (dialogs, file lists): through the
// file-name encoding, as the toolkit names files.
QString NativePathText(const std::string& path);
std::string PathFromNativeText(const QString& path);

bool DirectoryExists(const std::string& path); // follows links
// Creates one folder with the default permissions; 0 or the system's error code.
int MakeDirectory(const std::string& path);

// The full file name of the running program's executable.
std::string ApplicationFileName();

// File attribute bits of a search. Hidden means a name beginning with ".",
// system a file that is neither a regular file nor a folder (device, pipe,
// socket, broken link), read-only a file the current user has no write
// permission bit for.
enum FileAttribute : int {
    FileAttrReadOnly = 0x01,
    FileAttrHidden = 0x02,
    FileAttrSystem = 0x04,
    FileAttrVolume = 0x08,
    FileAttrDirectory = 0x10,
    FileAttrArchive = 0x20,
};
// Normal and read-only files are always found; hidden and system files and
// folders only when their bit is in the search mask.
inline constexpr int AnyFileMask = 0x1FF;
inline constexpr int PlainFilesMask = FileAttrReadOnly | FileAttrArchive;

// One entry found by a file search.
struct FileSearchRecord {
    QString Name; // without folder
    QDateTime LastWriteTime;
    std::int64_t Size = 0;
    int Attributes = 0;
};

// Entries of the pattern's folder whose names match its last part, in the
// order the file system lists them; "." and ".." are never returned. The
// wildcards are "*" and "?" (one character); case matters, and a pattern
// ending in ".*" also matches names without an extension ("*.*" matches all).
// A missing or unreadable folder gives no entries.
std::vector<FileSearchRecord> FindFiles(const std::string& pattern, int mask);
std::vector<FileSearchRecord> FindFiles(const QString& folder, const QString& namePattern, int mask);
bool MatchesFilePattern(const QString& name, const QString& pattern);

// Mounted file systems, read from the system's mount list, and which of them
// lie on removable block devices.
class MountTable {
public:
    static MountTable System();
    // Other sources of the same information, for tests.
    static MountTable Load(const QString& mountsFile, const QString& sysBlockDir);

    // The mount point that holds the absolute path, without trailing
    // delimiter except for the root; "" for a relative path.
    std::string DriveOf(const std::string& path) const;
    bool IsRemovable(const std::string& drive) const;

private:
    struct Mount {
        QString MountPoint; // cleaned, no trailing delimiter except the root
        QString Device;
    };
    std::vector<Mount> m_mounts;
    QString m_sysBlockDir;
};

// The drive (mount point) of a path, "" when the path is relative.
std::string ExtractDrive(const std::string& path);
bool IsRemovableDrive(const std::string& drive);

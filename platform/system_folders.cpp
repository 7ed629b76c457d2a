/*
 * Builds folder paths with Qt and passes each through FromQt, which cleans it and converts it to
 * the program's 8-bit form. Program folders start from the running program's file name, the user's
 * folders from Qt's standard locations. Cleaning drops a trailing slash, so functions that promise
 * a delimiter append it afterwards.
 */
#include "platform/system_folders.h"

#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

std::string FromQt(const QString& path)
{
    return PathFromNative(QFile::encodeName(QDir::cleanPath(path)));
}

} // namespace

std::string ProgramFilesFolder()
{
    const QString program = QFile::decodeName(NativePath(ApplicationFileName()));
    // The first step gives the program's folder, the second its parent: /usr/bin/kvrmanager leads
    // to /usr/bin, then /usr, and the result is /usr/share.
    const QDir prefix = QFileInfo(QFileInfo(program).absolutePath()).dir();
    return FromQt(prefix.filePath(QStringLiteral("share")));
}

std::string ProgramDataFolder()
{
    const std::string program = ApplicationFileName();
    return ProgramDataFolderOf(program.substr(0, FileNamePosition(program)));
}

std::string ProgramDataFolderOf(const std::string& programFolder)
{
    // The installed folder wins, so that files an older installation left
    // beside the program are not taken for the build tree's.
    const QDir program(QFile::decodeName(NativePath(programFolder)));
    const QString installed = program.filePath(QStringLiteral(KVR_DATA_FROM_PROGRAM));
    // An ordinary file of that name does not count as the installed folder.
    if (QFileInfo(installed).isDir())
        return FromQt(installed) + PathDelimiter;
    return FromQt(program.path()) + PathDelimiter;
}

std::string DocumentsFolder()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt gives an empty text when it cannot determine the location.
    if (documents.isEmpty())
        documents = QDir::homePath() + QStringLiteral("/Documents");
    return FromQt(documents);
}

std::string TempFolder()
{
    return FromQt(QDir::tempPath()) + PathDelimiter;
}

std::string UserCacheFolder()
{
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return FromQt(cache);
}

std::string CommonAppDataFolder()
{
    return FromQt(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

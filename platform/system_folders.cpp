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
    const QDir prefix = QFileInfo(QFileInfo(program).absolutePath()).dir();
    return FromQt(prefix.filePath(QStringLiteral("share")));
}

std::string DocumentsFolder()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath() + QStringLiteral("/Documents");
    return FromQt(documents);
}

std::string TempFolder()
{
    return FromQt(QDir::tempPath()) + PathDelimiter;
}

std::string CommonAppDataFolder()
{
    return FromQt(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

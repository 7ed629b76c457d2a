#include "foundation/recycle_bin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

bool DeleteToRecycleBin(const QString& path)
{
    constexpr int kMaxPathList = 32766;
    if (path.isEmpty() || path.size() > kMaxPathList)
        return false;
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return false;
    // Without the user's data folder Qt cannot make the trash and moves the
    // file beneath the working folder instead.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data))
        return false;
    QString inTrash;
    if (!QFile::moveToTrash(path, &inTrash))
        return false;
    if (QFileInfo(inTrash).isRelative()) {
        QFile::rename(inTrash, path);
        return false;
    }
    return true;
}

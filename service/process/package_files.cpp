#include "service/process/package_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <set>

namespace qrn {

namespace {

// Where a path leads: the file itself when it is there, else its folder as
// the system resolves it, and its name.
struct Place {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    QString folder;
    QString name;
};

Place PlaceOf(const QString& path)
{
    Place place;
    const QFileInfo info(path);
    place.name = info.fileName();
    const QString folder = info.absolutePath();
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    place.folder = canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0) {
        place.exists = true;
        place.device = status.st_dev;
        place.inode = status.st_ino;
    }
    return place;
}

bool SamePlace(const Place& a, const Place& b)
{
    if (a.exists && b.exists)
        return a.device == b.device && a.inode == b.inode;
    return a.name == b.name && a.folder == b.folder;
}

} // namespace

std::map<QString, QString> PackagedFiles(const QStringList& paths, const QString& database)
{
    std::map<QString, QString> owned;
    std::vector<Place> places;
    std::set<QByteArray> names;
    for (const QString& path : paths) {
        places.push_back(PlaceOf(path));
        names.insert('/' + QFile::encodeName(places.back().name));
    }
    const QDir info(database + QStringLiteral("/info"));
    for (const QString& list : info.entryList({QStringLiteral("*.list")}, QDir::Files)) {
        QFile file(info.filePath(list));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // "name:arch.list" for a package of several architectures.
        const QString package = list.chopped(5).section(QLatin1Char(':'), 0, 0);
        while (!file.atEnd()) {
            QByteArray line = file.readLine();
            if (line.endsWith('\n'))
                line.chop(1);
            const qsizetype slash = line.lastIndexOf('/');
            // Only a listed file of one of the names is looked at further.
            if (slash < 0 || names.count(line.mid(slash)) == 0)
                continue;
            const Place listed = PlaceOf(QFile::decodeName(line));
            for (std::size_t i = 0; i < places.size(); ++i) {
                if (!owned.count(paths[qsizetype(i)]) && SamePlace(places[i], listed))
                    owned.emplace(paths[qsizetype(i)], package);
            }
        }
    }
    return owned;
}

} // namespace qrn

#include "service/process/package_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>

#include <set>
#include <vector>

namespace qrn {

namespace {

// dpkg-query answers from its whole database; a slow one still answers.
constexpr int kQueryTimeoutMs = 60000;

// Where a path leads: the file itself when it is there, else its folder as
// the system resolves it, and its name.
struct Place {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    QString folder;
    QString name;
};

// A folder as the system resolves it, also when its last parts are missing:
// the part that exists is resolved (its symlinks followed) and the rest kept.
QString ResolvedFolder(const QString& folder)
{
    QString existing = QDir::cleanPath(folder);
    QStringList missing;
    while (!QFileInfo(existing).exists() && existing != QStringLiteral("/") && !existing.isEmpty()) {
        missing.prepend(QFileInfo(existing).fileName());
        existing = QFileInfo(existing).path();
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    missing.prepend(canonical.isEmpty() ? existing : canonical);
    return QDir::cleanPath(missing.join(QLatin1Char('/')));
}

Place PlaceOf(const QString& path)
{
    Place place;
    const QFileInfo info(path);
    place.name = info.fileName();
    place.folder = ResolvedFolder(info.absolutePath());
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

// dpkg-query's pattern for a file of that name in any folder: its own
// wildcards and backslash stand for themselves.
QString AnyFolderPattern(const QString& name)
{
    QString escaped;
    for (const QChar c : name) {
        if (QStringLiteral("*?[]\\").contains(c))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QStringLiteral("*/") + escaped;
}

} // namespace

std::map<QString, QString> PackagedFiles(const QStringList& paths, const QString& adminFolder, QString* error)
{
    std::map<QString, QString> owned;
    std::vector<Place> places;
    std::set<QString> patterns;
    for (const QString& path : paths) {
        places.push_back(PlaceOf(path));
        patterns.insert(AnyFolderPattern(places.back().name));
    }
    if (paths.isEmpty())
        return owned;
    // Every listed path of those names, whichever folder alias it was
    // installed under; the places then decide.
    QStringList arguments;
    if (!adminFolder.isEmpty())
        arguments << QStringLiteral("--admindir=") + adminFolder;
    arguments << QStringLiteral("--search");
    arguments += QStringList(patterns.begin(), patterns.end());
    QProcess query;
    query.setProcessChannelMode(QProcess::SeparateChannels);
    query.start(QStringLiteral("dpkg-query"), arguments, QIODevice::ReadOnly);
    if (!query.waitForStarted(kQueryTimeoutMs)) {
        // A machine without dpkg has no package files.
        if (query.error() == QProcess::FailedToStart)
            return owned;
        *error = QStringLiteral("Cannot ask dpkg-query which package holds the files: %1").arg(query.errorString());
        return owned;
    }
    query.closeWriteChannel();
    if (!query.waitForFinished(kQueryTimeoutMs)) {
        query.kill();
        query.waitForFinished();
        *error = QStringLiteral("dpkg-query did not say which package holds the files");
        return owned;
    }
    // 1: a pattern matched nothing; more, or a crash: no answer.
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() > 1) {
        *error = QStringLiteral("dpkg-query cannot say which package holds the files: %1")
                     .arg(QString::fromLocal8Bit(query.readAllStandardError()).trimmed());
        return owned;
    }
    // "package[, package...]: path"; diversions' lines are not files.
    for (const QByteArray& line : query.readAllStandardOutput().split('\n')) {
        const qsizetype colon = line.indexOf(": /");
        if (colon < 0 || line.startsWith("diversion by "))
            continue;
        const QString path = QFile::decodeName(line.mid(colon + 2));
        const QString package = QString::fromUtf8(line.left(colon)).section(QLatin1Char(','), 0, 0).trimmed();
        const Place listed = PlaceOf(path);
        for (std::size_t i = 0; i < places.size(); ++i) {
            if (!owned.count(paths[qsizetype(i)]) && SamePlace(places[i], listed))
                owned.emplace(paths[qsizetype(i)], package.section(QLatin1Char(':'), 0, 0));
        }
    }
    return owned;
}

} // namespace qrn

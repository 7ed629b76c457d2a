#pragma once

#include <QString>
#include <QStringList>

#include <map>

namespace qrn {

// The paths, of those given, that belong to an installed package, each with
// the package's name, as dpkg-query -S tells (in its admin folder, dpkg's
// own when empty). A path is the package's when it names the same file as a
// listed path, whatever aliases its folders have (/lib and /usr/lib on a
// merged /usr), or a file gone from where one is listed. Without dpkg-query
// no file is a package's; when dpkg-query cannot answer, `error` says why.
std::map<QString, QString> PackagedFiles(const QStringList& paths, const QString& adminFolder, QString* error);

} // namespace qrn

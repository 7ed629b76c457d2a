#pragma once

#include <QString>
#include <QStringList>

#include <map>

namespace qrn {

// dpkg's database on the machine.
inline constexpr const char* kPackageDatabase = "/var/lib/dpkg";

// The paths, of those given, that belong to an installed package, each with
// the package's name. dpkg's database (its admin folder) lists every file of
// a package in info/<package>.list; a path is the package's when it names
// the same file as a listed path, whatever aliases its folders have (/lib
// and /usr/lib on a merged /usr), or a file gone from where one is listed.
std::map<QString, QString> PackagedFiles(const QStringList& paths, const QString& database);

} // namespace qrn

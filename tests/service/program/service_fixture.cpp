/*
 * Writes the bus policy file for tests on a system bus, with the text the program's own
 * registration code makes, and finds the user name to put in it.
 */
#include "tests/service/program/service_fixture.h"

#include "service/process/registration.h"

#include <QDir>
#include <QFile>

#include <pwd.h>
#include <unistd.h>

namespace qrntest {

QString WritePolicy(const QString& folder, const QString& user, const QString& group)
{
    const QString path = QDir(folder).filePath(QStringLiteral("org.quarn.Discovery2.conf"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(qrn::MakeBusPolicy(user, group).toUtf8());
    return path;
}

QString CurrentUserName()
{
    // A user id without a passwd entry gives an empty name.
    const passwd* entry = getpwuid(geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

} // namespace qrntest

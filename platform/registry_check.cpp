/*
 * Inspects both hive files, decides how the user's file may be used and collects the notices for
 * the user. The decision is stored by path in a table under a mutex, and TRegistry reads it
 * through UserHiveUseOf when it first builds its user hive. CheckRegistryHives therefore has to
 * run before accessors touch that hive. A troubled user file is moved aside, while a machine file
 * is only reported.
 */
#include "platform/registry_check.h"

#include "platform/registry.h"
#include "platform/registry_hive.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace {

QMutex g_usesMutex;
// Keyed by the exact path text, so another spelling of the same file finds no entry.
QHash<QString, UserHiveUse> g_uses;

void SetUse(const QString& file, UserHiveUse use)
{
    const QMutexLocker lock(&g_usesMutex);
    g_uses.insert(file, use);
}

// What the user is told about the file.
QString Problem(const HiveFileCheck& check)
{
    switch (check.state) {
    case HiveFileState::Damaged:
        return QStringLiteral("is damaged");
    case HiveFileState::Foreign:
        return QStringLiteral("does not hold settings of this program");
    case HiveFileState::NotAFile:
        return QStringLiteral("is not a file");
    default:
        return QStringLiteral("cannot be read (%1)").arg(check.reason);
    }
}

// The ending of the name the file is kept under.
QString AsideWord(HiveFileState state)
{
    switch (state) {
    case HiveFileState::Damaged:
        return QStringLiteral("damaged");
    case HiveFileState::Foreign:
        return QStringLiteral("foreign");
    case HiveFileState::NotAFile:
        return QStringLiteral("not-a-file");
    default:
        return QStringLiteral("unreadable");
    }
}

// ReadOnly is not counted as trouble: CheckUserHive handles it separately, and a read-only machine
// file gives no notice.
bool IsTrouble(HiveFileState state)
{
    return state == HiveFileState::NotAFile || state == HiveFileState::Unreadable
           || state == HiveFileState::Damaged || state == HiveFileState::Foreign;
}

// SQLite's side files, which belong with their main file: a -wal file left
// behind would be replayed into the new settings.
const char* const kSideFiles[] = {"-wal", "-shm", "-journal"};

bool Taken(const QString& name)
{
    // exists() follows links and answers false for a dangling one, so the link itself is tested
    // too.
    const QFileInfo info(name);
    return info.exists() || info.isSymLink();
}

// Renames without replacing anything of that name.
bool RenameAside(const QString& from, const QString& to, QString* error)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // Saved at once, because later library calls may overwrite errno.
    int failure = errno;
    // A file system that cannot refuse to replace: the name was free a moment ago.
    if (failure == EINVAL || failure == ENOSYS) {
        if (::rename(source.constData(), target.constData()) == 0)
            return true;
        failure = errno;
    }
    *error = QString::fromLocal8Bit(std::strerror(failure));
    return false;
}

// Moves the file and its side files to the first free "<file>.<word>",
// "<file>.<word>-2", ...; nothing is removed.
bool MoveAside(const QString& file, const QString& word, QString* aside, QString* error)
{
    for (int n = 1; n <= 1000; ++n) {
        const QString candidate =
            file + QLatin1Char('.') + word + (n > 1 ? QLatin1Char('-') + QString::number(n) : QString());
        // The main name and all three side names must be free together, so that one kept set
        // shares one number.
        bool free = !Taken(candidate);
        for (const char* side : kSideFiles)
            free = free && !Taken(candidate + QLatin1String(side));
        if (!free)
            continue;
        // Side files go first and the main file last, so a failed step leaves the main file under
        // its own name, where the next start finds it again.
        for (const char* side : kSideFiles) {
            const QString name = file + QLatin1String(side);
            if (Taken(name) && !RenameAside(name, candidate + QLatin1String(side), error))
                return false;
        }
        if (!RenameAside(file, candidate, error))
            return false;
        *aside = candidate;
        return true;
    }
    *error = QStringLiteral("no free name beside it");
    return false;
}

QString CheckUserHive(const QString& file)
{
    const HiveFileCheck check = CRegistryHive::Inspect(file, true);
    // Tested before IsTrouble, which would let a read-only file through to be recorded as Normal.
    if (check.state == HiveFileState::ReadOnly) {
        SetUse(file, UserHiveUse::ReadOnly);
        return QStringLiteral("The settings file \"%1\" is read-only.\n"
                              "The program uses the settings it holds and keeps no changes to them.")
            .arg(file);
    }
    if (!IsTrouble(check.state)) {
        SetUse(file, UserHiveUse::Normal);
        return QString();
    }
    QString aside;
    QString error;
    if (MoveAside(file, AsideWord(check.state), &aside, &error)) {
        // The old name is free now, so an accessor can start a new, writable hive there.
        SetUse(file, UserHiveUse::Normal);
        // The texts are filled in by one arg call, so a "%2" inside a file name is not replaced in
        // its turn.
        return QStringLiteral("The settings file \"%1\" %2.\n"
                              "It has been kept as \"%3\", and the program starts with new settings.")
            .arg(file, Problem(check), aside);
    }
    // Closed keeps accessors off the file that could not be moved, since HiveFor then passes an
    // empty path.
    SetUse(file, UserHiveUse::Closed);
    return QStringLiteral("The settings file \"%1\" %2, and it could not be moved aside (%3).\n"
                          "The program starts with empty settings and keeps no changes to them.")
        .arg(file, Problem(check), error);
}

// Records no use, as HiveFor consults the table for the user's hive only.
QString CheckMachineHive(const QString& file)
{
    const HiveFileCheck check = CRegistryHive::Inspect(file, false);
    if (!IsTrouble(check.state))
        return QString();
    return QStringLiteral("The machine settings file \"%1\" %2.\n"
                          "The program goes on without the settings of the machine.")
        .arg(file, Problem(check));
}

} // namespace

UserHiveUse UserHiveUseOf(const QString& file)
{
    const QMutexLocker lock(&g_usesMutex);
    // A path that was never checked counts as Normal, which lets accessors with explicit paths
    // work without a check.
    return g_uses.value(file, UserHiveUse::Normal);
}

QStringList CheckRegistryHives()
{
    const RegistryHivePaths paths = DefaultRegistryHivePaths();
    QStringList notices;
    // Both checks finish before the loop body runs, the user's first, so the list holds at most
    // two notices in that order. An empty path is not inspected.
    for (const QString& notice : {paths.user.isEmpty() ? QString() : CheckUserHive(paths.user),
                                  paths.machine.isEmpty() ? QString() : CheckMachineHive(paths.machine)}) {
        if (!notice.isEmpty())
            notices << notice;
    }
    return notices;
}

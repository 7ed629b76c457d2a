/*
 * Installs or removes the D-Bus activation files, systemd unit, bus policy and interface
 * description that make the service known to a bus. Paths are worked out from the program's own
 * location or the user's data folder, and texts are made by filling templates with values quoted
 * for the format that reads them. Register ties this together: it lists the files a token touches,
 * has PackagedFiles check them, and only then writes or removes them one after another.
 */
#include "service/process/registration.h"

#include "service/dbus/interface_description.h"
#include "service/process/package_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qrn {

namespace {

// The session, per-user and system activation files share this name and differ only in their
// folder.
const QString kActivationFile = QStringLiteral("org.quarn.Discovery2.service");

// An absolute folder is used as it stands and the prefix ignored; a relative one goes below the
// prefix. With prefix "/opt/q" and folder "share/x", file "f" becomes "/opt/q/share/x/f", while
// folder "/etc/x" gives "/etc/x/f".
QString UnderPrefix(const QString& prefix, const char* folder, const QString& file)
{
    const QString dir = QString::fromUtf8(folder);
    return QDir::cleanPath((QDir::isAbsolutePath(dir) ? dir : prefix + QLatin1Char('/') + dir) + QLatin1Char('/') +
                           file);
}

// True when the path can be written without quotes. Blanks, quotes, backslashes, "%" and "$" all
// make it false; letters and digits of any script pass.
bool IsPlain(const QString& path)
{
    for (const QChar c : path) {
        if (!c.isLetterOrNumber() && !QStringLiteral("/._+-").contains(c))
            return false;
    }
    return true;
}

// The command of a systemd ExecStart=: "%" specifiers are expanded there and
// blanks split it; "$" variables are not (only in the arguments after it).
QString ForSystemd(const QString& path)
{
    QString escaped = path;
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    if (IsPlain(path))
        return escaped;
    // Backslashes go first, otherwise those added before the quotes would be doubled too. A path
    // "/opt/50% a/q" ends up as "/opt/50%% a/q" inside double quotes.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// The bus splits Exec= as a shell would, without expanding anything.
QString ForBus(const QString& path)
{
    if (IsPlain(path))
        return path;
    QString quoted = path;
    // Nothing can be escaped inside single quotes, so each one closes the quoted part, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// An empty value simply erases its placeholder, which lets callers pass nothing for the ones they
// have no value for.
QString Fill(const char* text, const QString& exec, const QString& user, const QString& group = QString())
{
    QString filled = QString::fromUtf8(text);
    filled.replace(QStringLiteral("@QRN_EXEC@"), exec)
        .replace(QStringLiteral("@QRN_USER@"), user)
        .replace(QStringLiteral("@QRN_GROUP@"), group);
    return filled;
}

bool WriteFile(const QString& path, const QString& text, QString* error)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("Cannot make the folder of %1").arg(path);
        return false;
    }
    // The text goes to a temporary file that commit() renames into place, so a failed write leaves
    // an earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool RemoveFile(const QString& path, QString* error)
{
    QFile file(path);
    // exists() follows links and is false for a dangling one, hence the second test, which lets
    // such a link be removed too. A file already gone counts as success, so unregistering can be
    // repeated.
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        return true;
    if (!file.remove()) {
        *error = QStringLiteral("Cannot remove %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QString UserDataFolder()
{
    // Relative XDG folders are to be ignored, as the base-directory rules say.
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset variable reads as an empty string, which is not absolute, and so takes the home
    // folder as well.
    return QDir::isAbsolutePath(data) ? data : QDir::homePath() + QStringLiteral("/.local/share");
}

} // namespace

RegistrationFiles RegistrationFilesFor(const QString& program)
{
    // The prefix is the parent of the program's folder: "/opt/q/bin/prog" gives "/opt/q". It is
    // worked out from the path text, without resolving symlinks, so registering and unregistering
    // must be given the same program path to meet the same files.
    const QString prefix = QDir::cleanPath(QFileInfo(program).absolutePath() + QStringLiteral("/.."));
    RegistrationFiles files;
    files.sessionActivation = UnderPrefix(prefix, "share/dbus-1/services", kActivationFile);
    files.userActivation = QDir::cleanPath(UserDataFolder() + QStringLiteral("/dbus-1/services/") + kActivationFile);
    // The folders in capitals are fixed at build time and may be absolute, in which case the file
    // lands there whatever the prefix is.
    files.systemUnit = UnderPrefix(prefix, QRN_INSTALL_SYSTEMD_UNIT_DIR, QStringLiteral("quarn-discovery.service"));
    files.systemActivation = UnderPrefix(prefix, QRN_INSTALL_DBUS_SYSTEM_SERVICES_DIR, kActivationFile);
    files.busPolicy = UnderPrefix(prefix, QRN_INSTALL_DBUS_POLICY_DIR, QStringLiteral("org.quarn.Discovery2.conf"));
    const QString description = QLatin1String(bus::kInterfaceFileName);
    files.interfaceDescription = UnderPrefix(prefix, QRN_INSTALL_DBUS_INTERFACES_DIR, description);
    files.userInterfaceDescription =
        QDir::cleanPath(UserDataFolder() + QStringLiteral("/dbus-1/interfaces/") + description);
    return files;
}

QString MakeSystemUnit(const QString& program, const QString& user)
{
    // ExecStart= needs systemd's quoting; the activation files below are read by the bus and use
    // ForBus instead.
    return Fill(templates::kSystemUnit, ForSystemd(program), user);
}

QString MakeSystemActivation(const QString& program, const QString& user)
{
    return Fill(templates::kSystemActivation, ForBus(program), user);
}

QString MakeSessionActivation(const QString& program)
{
    return Fill(templates::kSessionActivation, ForBus(program), QString());
}

QString MakeBusPolicy(const QString& user, const QString& group)
{
    // The policy is XML, so characters such as "&" in a name have to be escaped to keep the file
    // well formed.
    return Fill(templates::kBusPolicy, QString(), user.toHtmlEscaped(), group.toHtmlEscaped());
}

QString ServiceUser()
{
    return QStringLiteral(QRN_SERVICE_USER);
}

QString ClientGroup()
{
    return QStringLiteral(QRN_CLIENT_GROUP);
}

namespace {

// The files the token writes (or, removing, removes).
QStringList TouchedFiles(RegistrationToken token, const RegistrationFiles& files, bool* removing)
{
    *removing = token == RegistrationToken::UnregServer || token == RegistrationToken::UnregServerPerUser;
    // These lists must match what Register does for the same token: a file left out here would be
    // changed without the package check. None yields an empty list, for which PackagedFiles
    // returns without starting dpkg-query.
    switch (token) {
    case RegistrationToken::None:
        break;
    case RegistrationToken::RegServer:
        return {files.sessionActivation, files.interfaceDescription};
    case RegistrationToken::RegServerPerUser:
    case RegistrationToken::UnregServerPerUser:
        return {files.userActivation, files.userInterfaceDescription};
    case RegistrationToken::UnregServer:
        return {files.sessionActivation, files.systemUnit, files.systemActivation, files.busPolicy,
                files.interfaceDescription};
    case RegistrationToken::Service:
        return {files.systemUnit, files.systemActivation, files.busPolicy, files.interfaceDescription};
    }
    return {};
}

} // namespace

// A failed check, write or removal stores its text through error without testing the pointer, so
// it must not be null.
bool Register(RegistrationToken token, const QString& program, QString* error, const QString& packageAdminFolder)
{
    const RegistrationFiles files = RegistrationFilesFor(program);
    const QString description = QString::fromUtf8(bus::kInterfaceDescription);
    // A package's files are its own: the switches act on an install of
    // their own prefix, never on what dpkg put there, and change nothing
    // when any file is a package's.
    bool removing = false;
    QString unknown;
    const std::map<QString, QString> packaged =
        PackagedFiles(TouchedFiles(token, files, &removing), packageAdminFolder, &unknown);
    // No answer counts as a refusal. A machine without dpkg-query is different: it leaves this
    // text empty and the map empty, and registration goes ahead.
    if (!unknown.isEmpty()) {
        *error = QStringLiteral("Refusing to change the files while it is not known whether a package holds them: %1")
                     .arg(unknown);
        return false;
    }
    if (!packaged.empty()) {
        QStringList named;
        for (const auto& [path, package] : packaged)
            named << QStringLiteral("%1 (of %2)").arg(path, package);
        *error = QStringLiteral("Refusing to %1 files of an installed package, which are its own: %2")
                     .arg(removing ? QStringLiteral("remove") : QStringLiteral("write"), named.join(QStringLiteral(", ")));
        return false;
    }
    // In each case the && chain stops at the first failure, so error describes that file. Files
    // handled before it stay changed; running the same token again overwrites those written and
    // passes over those already removed.
    switch (token) {
    case RegistrationToken::None:
        return true;
    case RegistrationToken::RegServer:
        return WriteFile(files.sessionActivation, MakeSessionActivation(program), error) &&
               WriteFile(files.interfaceDescription, description, error);
    case RegistrationToken::RegServerPerUser:
        return WriteFile(files.userActivation, MakeSessionActivation(program), error) &&
               WriteFile(files.userInterfaceDescription, description, error);
    case RegistrationToken::UnregServerPerUser:
        return RemoveFile(files.userActivation, error) && RemoveFile(files.userInterfaceDescription, error);
    case RegistrationToken::UnregServer:
        // Also undoes "Service", as unregistering removed an installed service.
        return RemoveFile(files.sessionActivation, error) && RemoveFile(files.systemUnit, error) &&
               RemoveFile(files.systemActivation, error) && RemoveFile(files.busPolicy, error) &&
               RemoveFile(files.interfaceDescription, error);
    case RegistrationToken::Service:
        return WriteFile(files.systemUnit, MakeSystemUnit(program, ServiceUser()), error) &&
               WriteFile(files.systemActivation, MakeSystemActivation(program, ServiceUser()), error) &&
               WriteFile(files.busPolicy, MakeBusPolicy(ServiceUser(), ClientGroup()), error) &&
               WriteFile(files.interfaceDescription, description, error);
    }
    // Every case above returns, so only a value without a case gets here, and error is then left
    // untouched.
    return false;
}

} // namespace qrn

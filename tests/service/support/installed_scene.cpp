/*
 * Builds a throwaway installed system in a temporary folder and runs the service and its clients
 * in it. The constructor installs the build into dest, makes a user database under root/etc,
 * starts a holder process whose private mount namespace shows that database in /etc, and last
 * starts a private bus. The first of these steps to fail leaves its reason in m_failure and ends
 * the set-up. Later commands are put together from m_launcher, the nsenter prefix that
 * EnterNamespace fills, and the user prefix from As, so they need a set-up that got through.
 */
#include "tests/service/support/installed_scene.h"

#include "tests/service/support/wait.h"

#include <QDir>
#include <QFile>

namespace qrntest {

namespace {

using namespace std::chrono_literals;

constexpr QFileDevice::Permissions kOpen = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther;
// Each of these is copied into the scene by MakeRoot and then bound over the machine's own by
// EnterNamespace, so both loops must use the same list.
const QStringList kUserFiles{"passwd", "group", "shadow", "gshadow"};

bool WriteText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QString Describe(const RunResult& result)
{
    return QStringLiteral("exit %1: %2%3").arg(result.exitCode).arg(result.output, result.error);
}

} // namespace

CInstalledScene::CInstalledScene(const Options& options)
{
    if (!m_scene.isValid()) {
        m_failure = QStringLiteral("no scene folder");
        return;
    }
    // The service's user walks to its program and the bus socket.
    QFile::setPermissions(m_scene.path(), kOpen);
    // Each step relies on the one before: MakeRoot reads the sysusers.d file that Install put
    // down, and EnterNamespace binds the files MakeRoot wrote. A failed step has already set
    // m_failure.
    if (!Install(options.installProgram) || !MakeRoot(options.makeUsers) || !EnterNamespace(options.netns))
        return;
    const QString policies = m_scene.filePath("system.d");
    QDir().mkpath(policies);
    QFile::copy(InstalledFile("share/dbus-1/system.d/org.quarn.Discovery2.conf"),
                policies + "/org.quarn.Discovery2.conf");
    if (!options.extraPolicy.isEmpty())
        WriteText(policies + "/zz-local.conf", options.extraPolicy.toUtf8());
    m_bus = std::make_unique<CPrivateBus>(policies, m_launcher);
    if (!m_bus->IsRunning())
        m_failure = QStringLiteral("the bus did not start: ") + m_bus->DaemonError();
}

CInstalledScene::~CInstalledScene()
{
    // The bus is ended first, while the holder, whose process id m_launcher names, is still alive.
    m_bus.reset();
    if (m_holder.state() != QProcess::NotRunning) {
        m_holder.kill();
        m_holder.waitForFinished(10000);
    }
}

QString CInstalledScene::InstalledFile(const QString& underUsr) const
{
    return m_scene.filePath("dest/usr/" + underUsr);
}

bool CInstalledScene::Install(bool withProgram)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DESTDIR", m_scene.filePath("dest"));
    QStringList components{"quarn-discovery"};
    if (withProgram)
        components << "kvrmanager";
    for (const QString& component : components) {
        const RunResult install =
            RunProgram(QStringLiteral(QRN_CMAKE),
                       {"--install", QStringLiteral(QRN_BUILD_DIR), "--component", component, "--prefix", "/usr"},
                       environment, 120s);
        if (!install.finished || install.exitCode != 0) {
            m_failure = "the install of " + component + " failed, " + Describe(install);
            return false;
        }
    }
    // Walking to a program needs search permission on each parent folder, which a strict umask
    // would deny to the service's user. For a folder that is missing the call just returns false.
    for (const QString& folder :
         {QString("dest"), QString("dest/usr"), QString("dest/usr/libexec"), QString("dest/usr/bin")})
        QFile::setPermissions(m_scene.filePath(folder), kOpen);
    return true;
}

bool CInstalledScene::MakeRoot(bool makeUsers)
{
    const QString etc = m_scene.filePath("root/etc");
    QDir().mkpath(etc);
    for (const QString& name : kUserFiles) {
        if (!QFile::copy("/etc/" + name, etc + "/" + name)) {
            m_failure = "cannot copy /etc/" + name;
            return false;
        }
    }
    // The clients' users exist on every machine that runs the scene; the
    // service's user only when the install's sysusers.d file makes it.
    const QString clients = m_scene.filePath("clients.conf");
    // A g line makes a group, a u line a user, and an m line adds a user to a group, so kMember
    // ends up in quarn and kOutsider does not.
    WriteText(clients, QStringLiteral("g quarn -\nu %1 -\nm %1 quarn\nu %2 -\n").arg(kMember, kOutsider).toUtf8());
    QStringList files{clients};
    // With makeUsers false the service's user is left out, unless the copied machine files already
    // have it.
    if (makeUsers)
        files.prepend(InstalledFile("lib/sysusers.d/quarn-discovery.conf"));
    const RunResult users = RunProgram("systemd-sysusers", QStringList{"--root=" + m_scene.filePath("root")} + files,
                                       QProcessEnvironment::systemEnvironment());
    if (!users.finished || users.exitCode != 0) {
        m_failure = "systemd-sysusers failed, " + Describe(users);
        return false;
    }
    // The service's folders of the unit (state, runtime, temporary), open
    // to whichever user the test runs it as.
    for (const QString& folder : {QString("run"), QString("run/home"), QString("run/runtime")}) {
        QDir().mkpath(m_scene.filePath(folder));
        QFile::setPermissions(m_scene.filePath(folder), kOpen | QFileDevice::WriteGroup | QFileDevice::WriteOther);
    }
    return true;
}

bool CInstalledScene::EnterNamespace(const QString& netns)
{
    // With set -e the shell ends at the first mount that fails, so ready is printed only once all
    // four binds are in place.
    QString script = QStringLiteral("set -e\n");
    for (const QString& name : kUserFiles)
        script += QStringLiteral("mount --bind '%1/%2' /etc/%2\n").arg(m_scene.filePath("root/etc"), name);
    // Ends when the test does: its standard input closes.
    script += QStringLiteral("echo ready\nread -r line || true\n");
    // Private propagation keeps the binds over /etc inside this namespace; the machine's own view
    // of /etc does not change.
    m_holder.start("unshare", {"--mount", "--propagation", "private", "--", "sh", "-c", script});
    if (!m_holder.waitForStarted(10000)) {
        m_failure = QStringLiteral("unshare did not start");
        return false;
    }
    QByteArray said;
    WaitUntil([&] {
        said += m_holder.readAllStandardOutput();
        return said.contains("ready") || m_holder.state() == QProcess::NotRunning;
    });
    if (!said.contains("ready")) {
        const QString error = QString::fromUtf8(m_holder.readAllStandardError());
        m_failure = "no mount namespace of the scene's own: " + error;
        // Only this message also fills m_refused, which sets an environment where propagation
        // cannot be changed apart from the other failures.
        if (error.contains("cannot change root filesystem propagation"))
            m_refused = m_failure;
        return false;
    }
    // Entering a mount namespace sets the root to the namespace's own: with
    // the holder's root the scene stays inside a chroot the test runs in.
    const qint64 holder = m_holder.processId();
    m_launcher = QStringList{"nsenter", QStringLiteral("--mount=/proc/%1/ns/mnt").arg(holder),
                             QStringLiteral("--root=/proc/%1/root").arg(holder), "--"};
    // ip's own entry, so that /sys shows the namespace's interfaces.
    if (!netns.isEmpty())
        m_launcher << "ip" << "netns" << "exec" << netns;
    return true;
}

// An empty user gives an empty prefix, so the command keeps the identity the test runs under.
// Otherwise the prefix belongs after m_launcher, as the names are looked up in the scene's user
// files; --init-groups takes the supplementary groups from there, which is how kMember gets quarn.
QStringList CInstalledScene::As(const QString& user) const
{
    if (user.isEmpty())
        return {};
    return {"setpriv", "--reuid=" + user, "--regid=" + user, "--init-groups", "--"};
}

std::unique_ptr<CChildProcess> CInstalledScene::StartService(const QString& user, const QStringList& arguments)
{
    QProcessEnvironment environment = m_bus->ChildEnvironment();
    // MakeRoot made this folder, its home and its runtime writable to everyone, so the service can
    // write here under whichever user it runs.
    const QString run = m_scene.filePath("run");
    // As its unit gives it: its own runtime folder, nothing of the test's.
    environment.insert("TMPDIR", run);
    environment.insert("HOME", run + "/home");
    environment.insert("XDG_CONFIG_HOME", run + "/home/config");
    environment.insert("XDG_DATA_HOME", run + "/home/data");
    environment.insert("XDG_CACHE_HOME", run + "/home/cache");
    environment.insert("XDG_RUNTIME_DIR", run + "/runtime");
    environment.insert("RUNTIME_DIRECTORY", run + "/runtime");
    environment.insert("KVR_MACHINE_HIVE", run + "/machine/registry.db");
    // As the unit restricts it where a test can: no capability at all, no
    // new privileges.
    const QStringList restrictions{"setpriv", "--bounding-set=-all", "--inh-caps=-all", "--no-new-privs", "--"};
    // The launcher comes first, because entering the namespace needs rights that are gone once
    // setpriv has switched the user. With an empty user neither setpriv part is added, and the
    // service runs as the test does.
    const QStringList command = m_launcher + As(user) + (user.isEmpty() ? QStringList() : restrictions) +
                                QStringList{InstalledFile("libexec/quarn-discovery")} + arguments;
    return std::make_unique<CChildProcess>(command.first(), command.mid(1), environment, run);
}

std::unique_ptr<CChildProcess> CInstalledScene::Start(const QString& user, const QString& program,
                                                      const QStringList& arguments,
                                                      const QProcessEnvironment& environment, const QString& folder)
{
    const QStringList command = m_launcher + As(user) + QStringList{program} + arguments;
    return std::make_unique<CChildProcess>(command.first(), command.mid(1), environment, folder);
}

bool CInstalledScene::GiveTo(const QString& user, const QString& folder)
{
    // Runs inside the namespace, where the scene's users are known, and without As, since changing
    // owners needs the test's own rights. The colon after the user makes chown set that user's
    // login group as well.
    const RunResult given = RunProgram(m_launcher.first(),
                                       m_launcher.mid(1) + QStringList{"chown", "-R", user + ":", folder},
                                       QProcessEnvironment::systemEnvironment());
    return given.finished && given.exitCode == 0;
}

int CInstalledScene::Call(const QString& user, const QStringList& arguments, QString* output)
{
    return m_bus->Busctl(arguments, output, As(user));
}

int CInstalledScene::Gdbus(const QString& user, const QString& member, const QStringList& arguments,
                           QString* output)
{
    // A member without a dot is completed with the service's interface: Foo becomes
    // org.quarn.Discovery2.Foo, while org.freedesktop.DBus.Peer.Ping is passed as it is.
    const QStringList command = m_launcher + As(user) +
                                QStringList{"gdbus", "call", "--address", m_bus->Address(), "--dest",
                                            "org.quarn.Discovery2", "--object-path", "/org/quarn/Discovery2",
                                            "--method",
                                            member.contains('.') ? member : "org.quarn.Discovery2." + member} +
                                arguments;
    const RunResult result = RunProgram(command.first(), command.mid(1), QProcessEnvironment::systemEnvironment());
    *output = result.output + result.error;
    return result.finished ? result.exitCode : -1;
}

int CInstalledScene::UserId(const QString& user)
{
    const RunResult id = RunProgram(m_launcher.first(), m_launcher.mid(1) + QStringList{"id", "-u", user},
                                    QProcessEnvironment::systemEnvironment());
    bool ok = false;
    // Empty or non-numeric text converts to 0, which is root's id, so ok has to be checked before
    // the value is used.
    const int value = id.output.trimmed().toInt(&ok);
    return id.finished && id.exitCode == 0 && ok ? value : -1;
}

} // namespace qrntest

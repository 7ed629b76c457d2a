/*
 * Runs a private sshd for the tests and redirects what its clients do into a temporary folder.
 * Start makes the keys, the scratch folders, the command script and the config, in that order,
 * then forks the server and waits until its port answers. The script and the file helpers share
 * the scratch folder, so a test can plant a file before a session and read the result after it.
 * Settings are complete only once Start has succeeded, and the destructor stops the server.
 */
#include "tests/firmware/fake_logger.h"

#include "tests/support/test_support.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace kvrtest {

namespace {

constexpr const char* kSshd = "/usr/sbin/sshd";

int FreePort()
{
    // The port field stays zero, so bind lets the system choose a free port and getsockname
    // reports which. The socket is closed before returning so that sshd can bind that port; a
    // result of 0 means that binding failed.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0
        && getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

bool PortAnswers(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

bool RunKeygen(const QStringList& arguments)
{
    QProcess keygen;
    keygen.start(QStringLiteral("ssh-keygen"), arguments);
    // A keygen that cannot start, crashes, runs over 60 seconds or exits with an error all count
    // as failure.
    return keygen.waitForFinished(60000) && keygen.exitStatus() == QProcess::NormalExit && keygen.exitCode() == 0;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "0x<e>,0x<n>" from an "ssh-rsa <base64> comment" public key line.
std::string HostKeySettingOf(const std::string& publicLine)
{
    // The decoded key is a row of fields, each a four-byte big-endian length and its bytes. The
    // type field has length 7, so the exponent starts at offset 11. An exponent of 65537 is stored
    // as 01 00 01 and comes out as 0x010001.
    std::istringstream words(publicLine);
    std::string type;
    std::string base64;
    words >> type >> base64;
    const QByteArray blob = QByteArray::fromBase64(QByteArray::fromStdString(base64));
    int at = 0;
    auto next = [&] {
        const auto* p = reinterpret_cast<const unsigned char*>(blob.constData() + at);
        const int n = (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
        QByteArray value = blob.mid(at + 4, n);
        at += 4 + n;
        // A number whose top bit is set is stored with a zero byte in front to keep it positive. A
        // 2048-bit modulus thus takes 257 bytes and shrinks to 256 here; the size check keeps one
        // byte for zero itself.
        while (value.size() > 1 && value[0] == 0)
            value.remove(0, 1);
        return value;
    };
    next(); // "ssh-rsa"
    const QByteArray e = next();
    const QByteArray n = next();
    return "0x" + e.toHex().toStdString() + ",0x" + n.toHex().toStdString();
}

// Paths become a marker first and the real root last, because the root may itself lie under /tmp/
// and would otherwise be rewritten by a later rule. Copies leave through exec before the PATH and
// delay lines, so they are never delayed. For other commands the scratch bin folder leads the
// PATH, which makes the fake upgrade the one found.
const char* kForcedCommand = R"SH(#!/bin/bash
root="$(dirname "$0")/scratch"
cmd="$SSH_ORIGINAL_COMMAND"
cmd="${cmd//\/mnt\/ide0/@ROOT@/mnt/ide0}"
cmd="${cmd//\/etc\//@ROOT@/etc/}"
cmd="${cmd//\/proc\/ide\/hda/@ROOT@/proc/ide/hda}"
cmd="${cmd//\/tmp\//@ROOT@/tmp/}"
cmd="${cmd//@ROOT@/$root}"
case "$cmd" in
  "scp "*) exec /usr/bin/$cmd ;;
esac
export PATH="$root/bin:$PATH"
delay="$(dirname "$0")/delay"
[ -f "$delay" ] && sleep "$(cat "$delay")"
exec /bin/bash -c "$cmd"
)SH";

} // namespace

FakeLogger::FakeLogger() = default;

FakeLogger::~FakeLogger()
{
    // Waiting after the signal reaps the child and keeps the temporary folder in place until the
    // server has ended, as members are destroyed after this body.
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
}

std::string FakeLogger::Path(const char* name) const
{
    return m_folder.filePath(QString::fromUtf8(name)).toStdString();
}

std::string FakeLogger::Scratch(const std::string& loggerPath) const
{
    // The parts are joined as they stand, so the logger path must begin with a slash.
    return Path("scratch") + loggerPath;
}

void FakeLogger::WriteFile(const std::string& loggerPath, const std::string& contents) const
{
    const std::string path = Scratch(loggerPath);
    QDir().mkpath(QString::fromStdString(path.substr(0, path.rfind('/'))));
    std::ofstream(path, std::ios::binary) << contents;
}

std::string FakeLogger::ReadFile(const std::string& loggerPath) const
{
    return ReadAll(Scratch(loggerPath));
}

bool FakeLogger::Exists(const std::string& loggerPath) const
{
    return access(Scratch(loggerPath).c_str(), F_OK) == 0;
}

void FakeLogger::SetUpgrade(int status, int silentSeconds) const
{
    const std::string path = Scratch("/bin/upgrade");
    // The fake installer exits with 9 unless its first argument is 0, so a wrong call shows up as
    // a status of its own.
    WriteFile("/bin/upgrade", "#!/bin/bash\n[ \"$1\" = 0 ] || exit 9\nsleep " + std::to_string(silentSeconds)
                                  + "\nexit " + std::to_string(status) + "\n");
    chmod(path.c_str(), 0755);
}

void FakeLogger::SetCommandDelay(int seconds) const
{
    std::ofstream(Path("delay")) << seconds << "\n";
}

CKvrSshSettings FakeLogger::Settings() const
{
    CKvrSshSettings settings;
    settings.ClientKey = m_clientKey;
    settings.HostKey = m_hostKeySetting;
    // An sshd that does not run as root can only log in the user it runs as, so the sessions use
    // the test's own account.
    settings.User = getpwuid(getuid())->pw_name;
    settings.Port = m_port;
    return settings;
}

std::string FakeLogger::ServerLog() const
{
    return ReadAll(Path("sshd.log"));
}

bool FakeLogger::Start()
{
    if (!m_folder.isValid()) {
        m_error = "no temporary folder";
        return false;
    }
    if (access(kSshd, X_OK) != 0) {
        m_error = std::string(kSshd) + " is not installed";
        return false;
    }
    const QString folder = m_folder.path();
    // The host key has to be RSA, because the host key setting is built from an exponent and a
    // modulus.
    if (!RunKeygen({"-q", "-t", "rsa", "-b", "2048", "-N", "", "-f", folder + "/host_rsa"})
        || !RunKeygen({"-q", "-t", "ed25519", "-N", "", "-f", folder + "/client"})) {
        m_error = "ssh-keygen failed";
        return false;
    }
    m_hostKeySetting = HostKeySettingOf(ReadAll(Path("host_rsa.pub")));
    m_clientKey = ReadAll(Path("client"));
    std::ofstream(Path("authorized_keys")) << ReadAll(Path("client.pub"));
    for (const char* place : {"/mnt/ide0/log", "/tmp", "/etc", "/proc/ide/hda", "/bin"})
        QDir().mkpath(QString::fromStdString(Scratch(place)));
    std::ofstream(Path("logger.sh")) << kForcedCommand;
    chmod(Path("logger.sh").c_str(), 0755);

    m_port = FreePort();
    std::ofstream config(Path("sshd_config"));
    config << "Port " << m_port << "\n"
           << "ListenAddress 127.0.0.1\n"
           << "ListenAddress ::1\n"
           << "HostKey " << Path("host_rsa") << "\n"
           << "AuthorizedKeysFile " << Path("authorized_keys") << "\n"
           << "StrictModes no\n"
           << "UsePAM no\n"
           << "PidFile none\n"
           << "PasswordAuthentication no\n"
           << "KbdInteractiveAuthentication no\n"
           << "PermitRootLogin prohibit-password\n"
           << "ForceCommand " << Path("logger.sh") << "\n";
    // Closing flushes the config to disk before the server reads it.
    config.close();
    if (geteuid() == 0)
        mkdir("/run/sshd", 0755);

    // Both paths are built before the fork, which leaves the child only plain system calls to
    // make.
    const std::string configPath = Path("sshd_config");
    const std::string logPath = Path("sshd.log");
    m_pid = fork();
    if (m_pid == 0) {
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(log, 1);
        dup2(log, 2);
        // With -D the server stays in the foreground, so the forked pid remains its own; -e sends
        // its log to stderr, now the log file.
        execl(kSshd, kSshd, "-D", "-e", "-f", configPath.c_str(), static_cast<char*>(nullptr));
        // Leaves without running the parent's exit handlers or destructors in the child when sshd
        // could not be executed.
        _exit(127);
    }
    const bool up = WaitFor(
        [&] {
            int status = 0;
            // A server that has already died ends the wait early. Its pid is reset because it has
            // been reaped here and must not be signalled later.
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return true;
            }
            return PortAnswers(m_port);
        },
        std::chrono::seconds(20));
    // The wait also succeeds on an early death, so the pid is checked too. After a timeout the pid
    // is kept, and the destructor stops the process.
    if (!up || m_pid < 0) {
        m_error = "sshd did not start: " + ServerLog();
        return false;
    }
    return true;
}

} // namespace kvrtest

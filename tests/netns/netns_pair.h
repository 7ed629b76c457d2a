#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <array>
#include <chrono>
#include <functional>
#include <memory>

// Two network namespaces joined by a veth pair, each with a private system
// bus and, when asked for, an mDNS daemon of its own, for tests of mDNS
// peers that must never reach the host's network. The pair stays the parent
// of every process it starts and waits for each of them.
namespace qrntest::netns {

using namespace std::chrono_literals;

// How long a daemon may take to be ready, a service to be found, and to go.
inline constexpr std::chrono::milliseconds kReady = 5s;
inline constexpr std::chrono::milliseconds kFound = 5s;
inline constexpr std::chrono::milliseconds kRemoved = 3s;

// Why namespaces cannot be made here (ip's own message), or empty when they can.
QString NamespacesRefused();

// The settings an mDNS daemon started by the tests always has; it is never
// started without them.
struct AvahiSettings {
    QString hostName;
    QStringList allowInterfaces;
    // Records it caches an interface; 0 leaves the daemon's own bound.
    int cacheEntriesMax = 0;
    // Browsers, resolvers and entry groups one client of it may hold; 0
    // leaves the daemon's own bound.
    int objectsPerClientMax = 0;
};
// The daemon's configuration, or empty when the settings are not safe: no
// allowed interface, or (in the root namespace) any interface but lo.
QString AvahiConfiguration(const QString& netns, const AvahiSettings& settings);

class CNetnsPair {
public:
    enum Side { A = 0, B = 1 };

    CNetnsPair();
    ~CNetnsPair();
    CNetnsPair(const CNetnsPair&) = delete;
    CNetnsPair& operator=(const CNetnsPair&) = delete;

    // Empty once both sides are up; else what failed.
    const QString& Error() const { return m_error; }

    QString Namespace(Side side) const { return m_sides[side].netns; }
    // "vA" and "vB", and their addresses (documentation ranges).
    QString Interface(Side side) const { return side == A ? QStringLiteral("vA") : QStringLiteral("vB"); }
    QString Ipv4(Side side) const { return side == A ? QStringLiteral("192.0.2.1") : QStringLiteral("192.0.2.2"); }
    QString Ipv6(Side side) const { return side == A ? QStringLiteral("2001:db8::1") : QStringLiteral("2001:db8::2"); }
    QString HostName(Side side) const { return side == A ? QStringLiteral("qrn-peer-a") : QStringLiteral("qrn-peer-b"); }
    // The veth's index inside its namespace; 0 when unknown.
    int InterfaceIndex(Side side);
    QString BusAddress(Side side) const;
    // A folder of the test's own.
    QString Folder() const { return m_folder.path(); }

    // The environment of a program on the side: both bus addresses point at
    // its private bus.
    QProcessEnvironment Environment(Side side) const;

    // Starts the side's mDNS daemon and waits until it is ready; false, with
    // the reason in Error(), when it is not.
    bool StartAvahi(Side side);
    // The bound on the records the side's daemon caches from its next start
    // (0: the daemon's own), for networks with more records than it holds.
    void SetAvahiCacheEntries(Side side, int entries) { m_sides[side].cacheEntriesMax = entries; }
    // The bound on the objects one client holds at the side's daemon from
    // its next start (0: the daemon's own).
    void SetAvahiObjectsPerClient(Side side, int objects) { m_sides[side].objectsPerClientMax = objects; }
    void StopAvahi(Side side);
    bool IsAvahiRunning(Side side) const;
    // The side's mDNS daemon's process; 0 when it is not running.
    qint64 AvahiPid(Side side) const;
    QString AvahiLog(Side side);

    // A program inside the side's namespace, with its environment.
    std::unique_ptr<QProcess> Start(Side side, const QString& program, const QStringList& arguments,
                                    const QProcessEnvironment& extra = {},
                                    QProcess::ProcessChannelMode channels = QProcess::SeparateChannels,
                                    const QString& standardErrorFile = QString());
    // Runs one to its end; -1 when it did not end within the bound.
    int Run(Side side, const QString& program, const QStringList& arguments, QString* output = nullptr,
            std::chrono::milliseconds bound = 10s);
    bool Sysctl(Side side, const QString& key, const QString& value);
    bool SetMtu(Side side, int mtu);

private:
    struct SideState {
        QString netns;
        std::unique_ptr<QProcess> bus;
        QString busAddress;
        std::unique_ptr<QProcess> avahi;
        QString avahiLog; // the daemon's log file
        int cacheEntriesMax = 0;
        int objectsPerClientMax = 0;
    };

    bool Ip(const QStringList& arguments);
    bool SetUpSide(Side side);
    bool StartBus(Side side);

    QTemporaryDir m_folder;
    std::array<SideState, 2> m_sides;
    bool m_created[2] = {false, false};
    QString m_error;
};

// Stops a process and waits for it: first asked to end, then killed.
void Stop(QProcess& process);

// The next whole line the program prints that matches (or holds the text),
// or empty when none came within the bound or the program ended; `seen`
// keeps every line read.
QString WaitForLine(QProcess& program, QString& seen, const std::function<bool(const QString&)>& matches,
                    std::chrono::milliseconds bound);
QString WaitForLine(QProcess& program, QString& seen, const QString& text, std::chrono::milliseconds bound);

} // namespace qrntest::netns

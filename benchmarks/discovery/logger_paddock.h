#pragma once

// A paddock of simulated loggers for the discovery benchmarks: the namespace
// harness's side B is the pit, with its private bus, its mDNS daemon and the
// discovery service in session mode (this process reaches B's bus); side A
// is the hub, its mDNS daemon stopped, holding a bridge that A's end of the
// link to B and every host's link are ports of. Each host is a network
// namespace of its own with a bus and an avahi-daemon; its loggers are
// `kvr_simlogger_try --serve` processes on its address (one serves one
// logger), each announcing itself through the host's daemon. One logger a
// host is a paddock of loggers on the network; many a host, of test benches
// that each simulate a row of them. Everything lives in namespaces named
// after this process, so that a janitor (StartJanitor) can end it all
// however the benchmark ends.

#include "tests/discovery/netns_service.h"
#include "tests/netns/netns_pair.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <vector>

namespace benchpaddock {

using Clock = std::chrono::steady_clock;

// Forks, before any thread is started, a process that waits for this one
// to end and then ends every process in this process's namespaces and
// deletes them; WaitForJanitor lets it go at a normal end and waits for it.
void StartJanitor();
// The janitor also ends the processes run from the folder, and removes it.
void TellJanitor(const QString& folder);
void WaitForJanitor();

// A host's start-up script ends in its mDNS daemon: while the process
// runs, the daemon does.
struct PaddockHost {
    QString netns;
    QString address;
    std::unique_ptr<QProcess> daemon;
    QString output;
    bool ready = false;
    int starts = 0;
    // Its loggers waiting for its daemon to be ready.
    std::vector<int> waiting;
};

struct PaddockLogger {
    unsigned serial = 0;
    int host = 0;
    std::unique_ptr<QProcess> process;
    QString output;
    // When the logger said it announces: it has started its announcers then,
    // not yet announced anything.
    Clock::time_point said{};
    // The announcing processes it started, counted when it said so (-1: not
    // counted), and how many of them have said their records are established.
    int announcers = -1;
    int established = 0;
    // When its last announcer said its records are established, which is
    // when the daemon sends their first announcement; or when it was given
    // up on (failed).
    Clock::time_point announced{};
    bool failed = false;
    // Starts after the first, and why each earlier start did not announce.
    int restarts = 0;
    QStringList failures;
    bool restarting = false;
};

class CLoggerPaddock {
public:
    // The tag tells its hosts' namespaces from another paddock's of this
    // process; their loggers' serial numbers go up by two from the first.
    CLoggerPaddock(const QString& serviceProgram, const QString& simloggerProgram, int loggers,
                   const QString& tag = QStringLiteral("P"), unsigned firstSerial = 5000, int loggersPerHost = 1);
    ~CLoggerPaddock();
    CLoggerPaddock(const CLoggerPaddock&) = delete;
    CLoggerPaddock& operator=(const CLoggerPaddock&) = delete;

    // Empty once the pit, the bridge and every logger's namespace are up.
    const QString& Error() const { return m_error; }
    qrntest::netns::CNetnsPair& Pair() { return m_pit->Pair(); }
    discoverytest::CServiceInNamespaceB& Pit() { return *m_pit; }

    std::vector<PaddockLogger>& Loggers() { return m_loggers; }
    int HostCount() const { return static_cast<int>(m_hosts.size()); }
    // Starts loggers [first, first + count), and their hosts' daemons first,
    // a few dozen loggers at a time; their output is read as it comes. A
    // logger whose announcement fails is started again, after its host's
    // daemon when that ended, a few times; then it is given up on (failed).
    void StartLoggers(int first, int count);
    // True when each of them has announced or been given up on.
    bool AllSaid(int first, int count) const;
    // Whether the logger's announcement stands, asked of the logger now:
    // it runs, each announcer it started still runs and has said the daemon
    // established its records.
    bool Established(int index) const;
    // How often the hosts' daemons were started again, and the last lines
    // of the one that ended last.
    int DaemonRestarts() const;
    // The records the pit's mDNS daemon caches; 0: its default.
    int CacheEntries() const { return m_cacheEntries; }
    QString LastDaemonEnd() const { return m_lastDaemonEnd; }
    // Keeps this process (and all it starts from now on, the loggers among
    // them), the pit and its bus to the first three quarters of the
    // processors, those the loggers' daemons are not kept to: the one
    // logger's Get and the paddock's run on the same processors. Says how
    // many it kept where.
    QString KeepPitApart();
    // Gives the pit's mDNS daemon, its discovery service and its bus this
    // niceness (below 0: precedence) over the loggers' processes on the
    // processors they share. Says how many it set.
    QString FavourPit(int niceness);
    // Keeps the hosts' mDNS daemons at idle priority (a daemon of one
    // logger has it from its start) and to the last quarter of the
    // processors from now on: once the paddock has
    // settled, every query of the pit's makes hundreds of them parse it at
    // once, which took ten and more processors from the pit at each burst
    // here, and none from it on a real paddock, where each host has a
    // processor of its own. Says how many it kept where.
    QString ConfineLoggerDaemons();
    // UDP datagrams the pit's sockets (its mDNS daemon's, while no program
    // runs there) dropped with their receive buffers full; -1 when unknown.
    long long PitReceiveBufferDrops();
    // Gives the pit's mDNS daemon's UDP sockets the receive buffer a pit
    // PC's net.core.rmem_default of this many bytes gives them: only the
    // first network namespace may set that default, and it would hold for
    // every program of this machine. Says what it set.
    QString RaisePitReceiveBuffer(int bytes);

private:
    bool MakeHub();
    bool MakeHostNamespaces();
    bool Batch(const QString& netns, const QStringList& commands);
    QString HostFolder(int host) const;
    QString HostBus(int host) const;
    QString HostScript(int host);
    void StartHost(int host);
    void OnHostEnded(int host);
    void LaunchLogger(int index);
    // Starts waiting loggers while few enough are starting.
    void Pump();
    void SchedulePump();
    void OnLoggerFailed(int index, const QString& why);
    void EndAll();

    QString m_simlogger;
    QString m_tag;
    std::unique_ptr<discoverytest::CServiceInNamespaceB> m_pit;
    std::vector<PaddockHost> m_hosts;
    std::vector<PaddockLogger> m_loggers;
    QString m_lastDaemonEnd;
    int m_cacheEntries = 0;
    int m_perHost = 1;
    // The restarts' timers, which end with the paddock.
    QObject m_context;
    std::vector<int> m_pitProcessors;
    std::vector<int> m_daemonProcessors;
    int m_madeNamespaces = 0;
    QString m_error;
};

} // namespace benchpaddock

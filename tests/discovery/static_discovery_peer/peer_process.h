#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <string>

namespace kvrtest {

// The session bus of the test for the object's lifetime.
class SessionBusAt {
public:
    explicit SessionBusAt(const QString& address) : m_previous(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    }
    ~SessionBusAt() { qputenv("DBUS_SESSION_BUS_ADDRESS", m_previous); }

private:
    QByteArray m_previous;
};

// A message bus of the test's own with the static discovery peer on it,
// answering from the records given; both stopped when the object ends.
class CStaticDiscoveryPeer {
public:
    // Without startPeer only the bus runs: a bus with no service on it.
    explicit CStaticDiscoveryPeer(const std::string& records, bool startPeer = true);
    ~CStaticDiscoveryPeer();
    CStaticDiscoveryPeer(const CStaticDiscoveryPeer&) = delete;
    CStaticDiscoveryPeer& operator=(const CStaticDiscoveryPeer&) = delete;

    // Empty once the peer owns the service's name; else what failed.
    const QString& Error() const { return m_error; }
    // For DBUS_SESSION_BUS_ADDRESS.
    const QString& BusAddress() const { return m_address; }
    // The bus's socket alone, as a user's session address names it: the
    // same for a bus started again.
    QString SocketAddress() const;
    // The service comes to a bus that had none.
    bool StartPeer();
    // Ends the service without a word (SIGKILL); the bus goes on.
    void KillPeer();
    // Ends the bus and the service on it without a word.
    void KillBus();
    // A new bus on the same socket; empty, or what failed.
    QString StartBus();

private:
    static void Stop(QProcess& process);
    static void Kill(QProcess& process);

    QTemporaryDir m_folder;
    QProcess m_daemon;
    QProcess m_peer;
    QString m_config;
    QString m_records;
    QString m_address;
    QString m_error;
};

} // namespace kvrtest

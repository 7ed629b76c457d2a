#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <string>

namespace kvrtest {

// A message bus of the test's own with the static discovery peer on it,
// answering from the records given; both stopped when the object ends.
class CStaticDiscoveryPeer {
public:
    explicit CStaticDiscoveryPeer(const std::string& records);
    ~CStaticDiscoveryPeer();
    CStaticDiscoveryPeer(const CStaticDiscoveryPeer&) = delete;
    CStaticDiscoveryPeer& operator=(const CStaticDiscoveryPeer&) = delete;

    // Empty once the peer owns the service's name; else what failed.
    const QString& Error() const { return m_error; }
    // For DBUS_SESSION_BUS_ADDRESS.
    const QString& BusAddress() const { return m_address; }

private:
    static void Stop(QProcess& process);

    QTemporaryDir m_folder;
    QProcess m_daemon;
    QProcess m_peer;
    QString m_address;
    QString m_error;
};

} // namespace kvrtest

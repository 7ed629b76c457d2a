#pragma once

// The discovery service in namespace B of the namespace harness, in session
// mode on B's private bus and on B's own mDNS daemon; peers publish from
// namespace A. The program's own process reaches B's bus while it lives.
// Shared by the tests and the listing benchmark.

#include "tests/netns/netns_pair.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <chrono>
#include <memory>
#include <vector>

namespace discoverytest {

class CServiceInNamespaceB {
public:
    // Empty Error() once the service owns its name on B's bus. The daemons
    // cache as many records as the daemon's own bound, or as given.
    explicit CServiceInNamespaceB(const QString& serviceProgram, int avahiCacheEntries = 0)
    {
        using namespace qrntest::netns;
        m_pair = std::make_unique<CNetnsPair>();
        if (!m_pair->Error().isEmpty()) {
            m_error = m_pair->Error();
            return;
        }
        for (const CNetnsPair::Side side : {CNetnsPair::A, CNetnsPair::B}) {
            m_pair->SetAvahiCacheEntries(side, avahiCacheEntries);
            if (!m_pair->StartAvahi(side)) {
                m_error = m_pair->Error();
                return;
            }
        }
        m_errorFile = QDir(m_pair->Folder()).filePath(QStringLiteral("service.stderr"));
        m_service = m_pair->Start(CNetnsPair::B, serviceProgram, {QStringLiteral("--session")}, {},
                                  QProcess::SeparateChannels, m_errorFile);
        for (const char* bus : {"DBUS_SYSTEM_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS"}) {
            m_previous.push_back({bus, qgetenv(bus)});
            qputenv(bus, m_pair->BusAddress(CNetnsPair::B).toUtf8());
        }
        if (!WaitForName())
            m_error = QStringLiteral("the service did not come up: ") + ServiceErrors();
    }
    ~CServiceInNamespaceB()
    {
        for (const auto& peer : m_peers)
            qrntest::netns::Stop(*peer);
        if (m_service)
            qrntest::netns::Stop(*m_service);
        for (const auto& [name, value] : m_previous)
            qputenv(name, value);
    }
    CServiceInNamespaceB(const CServiceInNamespaceB&) = delete;
    CServiceInNamespaceB& operator=(const CServiceInNamespaceB&) = delete;

    const QString& Error() const { return m_error; }
    qrntest::netns::CNetnsPair& Pair() { return *m_pair; }
    // The service's process, for what it uses; 0 when it is not running.
    qint64 ServicePid() const { return m_service ? m_service->processId() : 0; }

    // avahi-publish in namespace A; its output merged for the test to read.
    QProcess& Publish(const QString& name, const QString& type, int port, const QStringList& txt)
    {
        m_peers.push_back(m_pair->Start(qrntest::netns::CNetnsPair::A, QStringLiteral("avahi-publish"),
                                        QStringList{QStringLiteral("-s"), name, type, QString::number(port)} + txt,
                                        {}, QProcess::MergedChannels));
        return *m_peers.back();
    }
    // Ends a peer, which withdraws its name.
    void Withdraw(QProcess& peer) { qrntest::netns::Stop(peer); }

    QString ServiceErrors() const
    {
        QFile file(m_errorFile);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    bool WaitForName()
    {
        const QString name = QStringLiteral("qrn-harness-probe");
        bool owned = false;
        {
            QDBusConnection bus =
                QDBusConnection::connectToBus(m_pair->BusAddress(qrntest::netns::CNetnsPair::B), name);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (bus.isConnected() && std::chrono::steady_clock::now() < deadline &&
                   m_service->state() != QProcess::NotRunning) {
                if (bus.interface()->isServiceRegistered(QStringLiteral("org.quarn.Discovery2"))) {
                    owned = true;
                    break;
                }
                m_service->waitForFinished(50);
            }
        }
        QDBusConnection::disconnectFromBus(name);
        return owned;
    }

    std::unique_ptr<qrntest::netns::CNetnsPair> m_pair;
    QString m_error;
    QString m_errorFile;
    std::unique_ptr<QProcess> m_service;
    std::vector<std::unique_ptr<QProcess>> m_peers;
    std::vector<std::pair<const char*, QByteArray>> m_previous;
};

} // namespace discoverytest

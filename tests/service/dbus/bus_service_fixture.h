#pragma once

#include "service/common/com_object.h"
#include "service/dbus/discovery_bus_host.h"
#include "tests/service/dbus/bus_client.h"
#include "tests/service/engine/counted_qcb_manager.h"
#include "tests/service/engine/fake_backend.h"
#include "tests/service/support/private_bus.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace qrntest {

inline const QString kType = QStringLiteral("_quarn-0E._udp");

// The service's bus object served in the test's process on a private bus,
// under the service's bus name, over the process's engine on the fake route.
// busctl and the test's own clients are its peers.
class BusServiceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    bool OnEngine(std::function<bool()> function) { return qrntest::OnEngine(*m_engine, std::move(function)); }
    void Browse(int event, const QString& name, int interface, int protocol, const QString& type = kType);
    bool Answer(const QString& name, int interface, int protocol, std::uint16_t port,
                const std::vector<std::string>& txt);
    // Services the announcement groups of the route hold.
    int PublishedServices();

    // busctl's call of a member of the service's interface: {"type", "data"},
    // or an empty object when the call failed.
    QJsonObject Busctl(const QString& member, const QStringList& signatureAndArguments = {});

    CPrivateBus m_bus{CPrivateBus::Type::Session};
    CCountedManagers m_managers;
    qrn::com::CRef<qrn::CQrnDiscovery> m_engine;
    // The engine's; touched on the engine thread only.
    CFakeBackend* m_fake = nullptr;
    QString m_connectionName;
    std::unique_ptr<qrn::bus::CDiscoveryBusHost> m_host;
    std::string m_logPath;
};

} // namespace qrntest

#pragma once

#include "tests/service/dbus/client_process.h"
#include "tests/service/support/private_bus.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

#include <memory>
#include <string>
#include <vector>

namespace qrntest {

inline const QString kType = QStringLiteral("_quarn-0E._udp");

// The service's bus object, wired as the program wires it, over the engine
// on a route the test plays, in a host process of its own on a private bus
// under the service's bus name; busctl and the test's own clients are its
// peers. The host answers the test's questions about the engine over its
// standard input. (In the test's own process ThreadSanitizer could not
// follow it: each child the test starts while it has threads writes the
// sanitizer's after-fork state into the test's memory; so the test itself
// never has any.)
class BusServiceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The host's answer to one command, without its "ok".
    QString Host(const QString& command);
    void Browse(int event, const QString& name, int interface, int protocol, const QString& type = kType);
    // A resolve of the location to 192.0.2.<interface>.
    bool Answer(const QString& name, int interface, int protocol, std::uint16_t port, const QStringList& txt);
    int PublishedServices() { return Host("published").toInt(); }
    // Of another user when one is given (its uid and gid): the bus lets every user in.
    std::unique_ptr<CClientProcess> NewClient(int user = -1);
    bool HasBrowser(const QString& type) { return Host("browser " + type) == "1"; }
    int RunningManagers() { return Host("managers").toInt(); }
    long LiveObjects() { return Host("live").toLong(); }

    // busctl's call of a member of the service's interface: {"type", "data"},
    // or an empty object when the call failed.
    QJsonObject Busctl(const QString& member, const QStringList& signatureAndArguments = {});

    CPrivateBus m_bus{CPrivateBus::Type::SharedSession};
    // What the host runs under (a network namespace of its own, say): the
    // host program and its arguments follow it.
    QStringList m_hostLauncher;
    std::unique_ptr<QProcess> m_host;
    QByteArray m_hostOutput;
};

} // namespace qrntest

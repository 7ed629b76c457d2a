/*
 * Runs the service host as a child process on a private bus and speaks to it in lines of text.
 * SetUp starts it and waits for its "ready" line, and the helpers then send one command at a time
 * through Host, which pairs each with the next line of output. TearDown asks the host to quit and
 * checks how it ended.
 */
#include "tests/service/dbus/bus_service_fixture.h"

#include "tests/service/support/child_process.h"

#include <QJsonDocument>

namespace qrntest {

namespace {

constexpr int kHostBound = 20000;

} // namespace

void BusServiceTest::SetUp()
{
    ASSERT_TRUE(m_bus.IsRunning());
    m_host = std::make_unique<QProcess>();
    m_host->setProcessEnvironment(ChildEnvironment(m_bus.Folder()));
    m_host->setStandardErrorFile(m_bus.Folder() + "/host.stderr");
    const QStringList host{QStringLiteral(QRN_TEST_BUS_HOST), m_bus.Address()};
    // The launcher has to be set before SetUp runs. A launcher of {a, b} starts a with the
    // arguments b, the host program and the bus address.
    if (m_hostLauncher.isEmpty())
        m_host->start(host[0], host.mid(1));
    else
        m_host->start(m_hostLauncher[0], m_hostLauncher.mid(1) + host);
    ASSERT_TRUE(m_host->waitForStarted(kHostBound));
    ASSERT_EQ(Host(QString()), "ready");
}

void BusServiceTest::TearDown()
{
    // GoogleTest runs TearDown even when SetUp failed, so there may be no host yet.
    if (!m_host)
        return;
    m_host->write("quit\n");
    // It ends cleanly: every service object given back, no sanitizer report.
    EXPECT_TRUE(m_host->waitForFinished(kHostBound));
    EXPECT_EQ(m_host->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_host->exitCode(), 0);
    if (m_host->state() != QProcess::NotRunning) {
        m_host->kill();
        m_host->waitForFinished(kHostBound);
    }
}

QString BusServiceTest::Host(const QString& command)
{
    // An empty command writes nothing and only reads the next line, as SetUp does for "ready".
    if (!command.isEmpty())
        m_host->write((command + "\n").toUtf8());
    for (;;) {
        const qsizetype end = m_hostOutput.indexOf('\n');
        // A read may bring part of a line or several, so the rest stays buffered for the next
        // call. "ok 1" gives "1", a bare "ok" gives an empty string, and other lines come back
        // whole.
        if (end >= 0) {
            QString line = QString::fromUtf8(m_hostOutput.left(end));
            m_hostOutput.remove(0, end + 1);
            return line.startsWith("ok") ? line.mid(3) : line;
        }
        if (!m_host->waitForReadyRead(kHostBound))
            return QStringLiteral("no answer");
        m_hostOutput += m_host->readAllStandardOutput();
    }
}

void BusServiceTest::Browse(int event, const QString& name, int interface, int protocol, const QString& type)
{
    // A failed assertion here leaves only this helper; the test itself goes on.
    ASSERT_EQ(Host(QStringLiteral("browse %1 %2 %3 %4 %5").arg(type).arg(event).arg(name).arg(interface).arg(protocol)),
              "");
}

bool BusServiceTest::Answer(const QString& name, int interface, int protocol, std::uint16_t port,
                            const QStringList& txt)
{
    return Host(QStringList{"answer", name, QString::number(interface), QString::number(protocol),
                            QString::number(port)}
                    .join(' ') +
                (txt.isEmpty() ? QString() : " " + txt.join(' '))) == "1";
}

std::unique_ptr<CClientProcess> BusServiceTest::NewClient(int user)
{
    // User 1000 gives "setpriv --reuid=1000 --regid=1000 --clear-groups --" ahead of the client's
    // own command.
    const QStringList prefix =
        user < 0 ? QStringList()
                 : QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(user),
                               QStringLiteral("--regid=%1").arg(user), QStringLiteral("--clear-groups"),
                               QStringLiteral("--")};
    auto client = std::make_unique<CClientProcess>(m_bus.Address(), ChildEnvironment(m_bus.Folder()), prefix);
    // ASSERT needs a function returning void, so a client without a name is reported but still
    // returned.
    EXPECT_FALSE(client->Name().isEmpty());
    return client;
}

QJsonObject BusServiceTest::Busctl(const QString& member, const QStringList& signatureAndArguments)
{
    QString output;
    // "--" so that negative numbers are arguments, not options.
    const int status = m_bus.Busctl(QStringList{"--json=short", "--", "call", kServiceName, kObjectPath,
                                                kServiceInterface, member} +
                                        signatureAndArguments,
                                    &output);
    if (status != 0)
        return {};
    // Output that is not JSON gives an empty object too.
    return QJsonDocument::fromJson(output.toUtf8()).object();
}

} // namespace qrntest

// The engine and the interface manager in namespace B over a fake interface
// whose CAN bus holds the simulated logger; in namespace A the network sees
// the interface's gateway and the logger behind it, and a peer talks to the
// gateway on the announced port. Skipped where namespaces are refused.
#include "tests/netns/netns_pair.h"
#include "tests/service/qcb/gateway_fixture.h"
#include "tests/service/support/child_process.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

namespace {

using namespace qrntest::netns;

class NetnsBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Asked before anything is built. TearDown still runs after a skip, which is why it tests
        // m_probe.
        const QString refused = NamespacesRefused();
        if (!refused.isEmpty())
            GTEST_SKIP() << refused.toStdString();
        m_pair = std::make_unique<CNetnsPair>();
        ASSERT_TRUE(m_pair->Error().isEmpty()) << m_pair->Error().toStdString();
        ASSERT_TRUE(m_pair->StartAvahi(CNetnsPair::A)) << m_pair->Error().toStdString();
        ASSERT_TRUE(m_pair->StartAvahi(CNetnsPair::B)) << m_pair->Error().toStdString();
        m_probe = m_pair->Start(CNetnsPair::B, QStringLiteral(QRN_QCB_BRIDGE_PROBE),
                                {"--allow-interfaces=" + m_pair->Interface(CNetnsPair::B)},
                                qrntest::ChildEnvironment(m_pair->Folder()));
        QString seen;
        // Commands go to the probe only after it has reported ready.
        ASSERT_EQ(WaitForLine(*m_probe, seen, "ready", 10s), "ready client") << seen.toStdString();
    }
    void TearDown() override
    {
        // Processes are stopped before m_pair is reset, since they run inside its namespaces.
        for (const auto& peer : m_peers)
            Stop(*peer);
        if (m_probe) {
            // End of input tells the probe to finish. It gets 20 s to do so by itself, and an exit
            // code other than 0 fails the test.
            m_probe->closeWriteChannel();
            EXPECT_TRUE(m_probe->waitForFinished(20000));
            EXPECT_EQ(m_probe->exitCode(), 0) << m_probe->readAllStandardError().toStdString();
        }
        m_probe.reset();
        m_pair.reset();
    }
    // Sends one command line and returns the answering line that starts with "ok"; the caller
    // takes an empty result as failure.
    QString Probe(const QString& command)
    {
        m_probe->write((command + QLatin1Char('\n')).toUtf8());
        m_probe->waitForBytesWritten(5000);
        QString seen;
        return WaitForLine(*m_probe, seen, "ok", 20s);
    }
    QProcess& Peer(const QString& program, const QStringList& arguments)
    {
        m_peers.push_back(m_pair->Start(CNetnsPair::A, program, arguments, {}, QProcess::MergedChannels));
        // The reference stays good when more peers are added, because the vector moves the owning
        // pointers and not the processes.
        return *m_peers.back();
    }

    std::unique_ptr<CNetnsPair> m_pair;
    std::unique_ptr<QProcess> m_probe;
    std::vector<std::unique_ptr<QProcess>> m_peers;
};

TEST_F(NetnsBridgeTest, TheInterfaceAndItsDeviceAreAnnouncedServedAndWithdrawnWhenDisabled)
{
    // Both browsers start before the interface is enabled and run to the end, so the same output
    // shows the services arrive ("=") and go ("-").
    QProcess& devices = Peer("avahi-browse", {"-rp", "_quarn-0E._udp"});
    QProcess& gateways = Peer("avahi-browse", {"-rp", "_quarn-gw-can._udp"});
    ASSERT_FALSE(Probe("enable").isEmpty());

    QString seen;
    // Avahi writes special characters as a backslash and three decimal digits: \058 is a colon and
    // \032 a space, so 0E\0581234 reads 0E:1234.
    const QString device =
        WaitForLine(devices, seen, "=;vA;IPv6;0E\\0581234;_quarn-0E._udp;local;qrn-peer-b.local;", kFound);
    ASSERT_FALSE(device.isEmpty()) << seen.toStdString();
    EXPECT_TRUE(device.contains("\"reqbase=0x280\" \"cankbaud=1000\"")) << device.toStdString();
    QString seenGateways;
    const QString gateway = WaitForLine(
        gateways, seenGateways, "=;vA;IPv6;0B\\058\\058QCB\\032USB-CAN\\0321\\032on\\032qrn-peer-b;", kFound);
    ASSERT_FALSE(gateway.isEmpty()) << seenGateways.toStdString();
    // Both on the interface's one UDP port.
    const QStringList deviceFields = device.split(';');
    const QStringList gatewayFields = gateway.split(';');
    // A resolved line holds type, interface, protocol, name, service, domain, host, address, port
    // and text, so index 8 is the port and ten fields are the least to expect.
    ASSERT_GE(deviceFields.size(), 10);
    ASSERT_GE(gatewayFields.size(), 10);
    EXPECT_EQ(deviceFields[8], gatewayFields[8]);
    // Two equal but unreadable fields would pass the comparison above; toInt gives 0 for those.
    EXPECT_GT(deviceFields[8].toInt(), 0) << device.toStdString();

    // A peer on the link reaches the interface's gateway on that port.
    const auto peer = m_pair->Start(CNetnsPair::A, QStringLiteral(QRN_QCB_UDP_PEER), {});
    const auto command = [&](const QString& line) {
        peer->write((line + QLatin1Char('\n')).toUtf8());
        peer->waitForBytesWritten(5000);
        QString answered;
        return WaitForLine(*peer, answered, "", 10s);
    };
    const qrntest::qcb::Bytes open = qrntest::qcb::OpenRequest(1, 1);
    // The peer takes its commands as text lines, so the binary request travels as hex and the
    // reply comes back the same way.
    const QString hex = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(open.data()), int(open.size())).toHex());
    ASSERT_EQ(command(QStringLiteral("send - - %1 %2 %3").arg(m_pair->Ipv6(CNetnsPair::B), deviceFields[8], hex)),
              "sent");
    const QString got = command(QStringLiteral("recv 5000"));
    ASSERT_TRUE(got.startsWith("got ")) << got.toStdString();
    // Skips the four characters of "got " so that only the hex is decoded.
    const QByteArray reply = QByteArray::fromHex(got.mid(4).toLatin1());
    // Keeps the reads of bytes 4 and 7 below inside the reply.
    ASSERT_GE(reply.size(), 10);
    EXPECT_EQ(std::uint8_t(reply[4]) & 0x10, 0x10) << "a response";
    EXPECT_EQ(reply[7], 0) << "opened";
    peer->closeWriteChannel();
    peer->waitForFinished(5000);

    // Disabling withdraws everything within the bound.
    ASSERT_EQ(Probe("disable"), "ok 0");
    // Removal lines are not resolved and carry no host, address or port, so the match ends at the
    // domain.
    EXPECT_FALSE(WaitForLine(devices, seen, "-;vA;IPv6;0E\\0581234;_quarn-0E._udp;local", kRemoved).isEmpty())
        << seen.toStdString();
    EXPECT_FALSE(WaitForLine(gateways, seenGateways, "-;vA;IPv6;0B\\058\\058QCB", kRemoved).isEmpty())
        << seenGateways.toStdString();
}

} // namespace

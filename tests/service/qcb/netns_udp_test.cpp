// The UDP side in namespace B, its peers in namespace A: served sources on
// the link, the same address over a second veth as another party, and the
// sources refused without a reply, each named once in the log. Skipped,
// with ip's reason, where namespaces are refused.
#include "tests/netns/netns_pair.h"
#include "tests/service/qcb/gateway_fixture.h"
#include "tests/service/support/wait.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

namespace {

using namespace qrntest::netns;
using qrntest::qcb::Bytes;
using qrntest::qcb::OpenRequest;
using qrntest::qcb::ShortRequest;

constexpr std::uint8_t kVersion = 15;

QString Hex(const Bytes& bytes)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())).toHex());
}

Bytes FromHex(const QString& text)
{
    const QByteArray raw = QByteArray::fromHex(text.toLatin1());
    return Bytes(raw.begin(), raw.end());
}

// A program that answers each line of its input with one line.
class CLineProgram {
public:
    explicit CLineProgram(std::unique_ptr<QProcess> process) : m_process(std::move(process)) {}
    ~CLineProgram()
    {
        if (m_process) {
            m_process->closeWriteChannel();
            if (!m_process->waitForFinished(5000))
                Stop(*m_process);
        }
    }

    // The next line that starts with the prefix, or empty after the bound.
    QString WaitLine(const QString& prefix = QString(), std::chrono::milliseconds bound = std::chrono::seconds(10))
    {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        for (;;) {
            while (m_process->canReadLine()) {
                const QString line = QString::fromUtf8(m_process->readLine()).trimmed();
                if (line.startsWith(QStringLiteral("log ")))
                    m_logs.append(line.mid(4));
                if (line.startsWith(prefix))
                    return line;
            }
            if (std::chrono::steady_clock::now() >= deadline || m_process->state() != QProcess::Running)
                return QString();
            m_process->waitForReadyRead(100);
        }
    }
    QString Command(const QString& line, const QString& prefix = QString())
    {
        m_process->write((line + QLatin1Char('\n')).toUtf8());
        m_process->waitForBytesWritten(5000);
        return WaitLine(prefix);
    }
    const QStringList& Logs() const { return m_logs; }
    QString StandardError() { return QString::fromUtf8(m_process->readAllStandardError()); }

private:
    std::unique_ptr<QProcess> m_process;
    QStringList m_logs;
};

class NetnsUdpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString refused = NamespacesRefused();
        if (!refused.isEmpty())
            GTEST_SKIP() << refused.toStdString();
        m_pair = std::make_unique<CNetnsPair>();
        ASSERT_TRUE(m_pair->Error().isEmpty()) << m_pair->Error().toStdString();
        // Fixed link-local addresses on both sides, so that a second veth
        // can carry the same ones.
        ASSERT_TRUE(Ip(CNetnsPair::A, {"addr", "add", "fe80::a/64", "dev", "vA", "nodad"}));
        ASSERT_TRUE(Ip(CNetnsPair::B, {"addr", "add", "fe80::b/64", "dev", "vB", "nodad"}));
        m_probe = std::make_unique<CLineProgram>(m_pair->Start(CNetnsPair::B, QStringLiteral(QRN_QCB_GATEWAY_PROBE), {}));
        const QString port = m_probe->WaitLine(QStringLiteral("port "));
        ASSERT_FALSE(port.isEmpty()) << m_probe->StandardError().toStdString();
        m_port = port.mid(5).toInt();
        ASSERT_GT(m_port, 0);
        m_peer = std::make_unique<CLineProgram>(m_pair->Start(CNetnsPair::A, QStringLiteral(QRN_QCB_UDP_PEER), {}));
    }
    void TearDown() override
    {
        m_peer.reset();
        m_probe.reset();
        if (m_secondVeth)
            RunIp({"-n", m_pair->Namespace(CNetnsPair::A), "link", "del", "vA2"});
        m_pair.reset();
    }

    static bool RunIp(const QStringList& arguments)
    {
        QProcess ip;
        ip.start(QStringLiteral("ip"), arguments);
        return ip.waitForFinished(10000) && ip.exitCode() == 0;
    }
    bool Ip(CNetnsPair::Side side, const QStringList& arguments)
    {
        return RunIp(QStringList{"-n", m_pair->Namespace(side)} + arguments);
    }
    bool AddSecondVeth()
    {
        const QString a = m_pair->Namespace(CNetnsPair::A);
        const QString b = m_pair->Namespace(CNetnsPair::B);
        m_secondVeth = RunIp({"link", "add", "vA2", "netns", a, "type", "veth", "peer", "name", "vB2", "netns", b});
        return m_secondVeth && Ip(CNetnsPair::A, {"addr", "add", "fe80::a/64", "dev", "vA2", "nodad"})
               && Ip(CNetnsPair::B, {"addr", "add", "fe80::b/64", "dev", "vB2", "nodad"})
               && Ip(CNetnsPair::A, {"link", "set", "vA2", "up"}) && Ip(CNetnsPair::B, {"link", "set", "vB2", "up"});
    }

    // One datagram from the peer's socket, and the answer, if any.
    bool Send(const Bytes& bytes, const QString& source = "fe80::a", const QString& interface = "vA",
              const QString& destination = "fe80::b")
    {
        return m_peer->Command(QStringLiteral("send %1 %2 %3 %4 %5")
                                   .arg(source, interface, destination)
                                   .arg(m_port)
                                   .arg(bytes.empty() ? QStringLiteral("-") : Hex(bytes)))
               == QStringLiteral("sent");
    }
    Bytes Receive(int ms = 5000)
    {
        const QString line = m_peer->Command(QStringLiteral("recv %1").arg(ms));
        return line.startsWith(QStringLiteral("got ")) ? FromHex(line.mid(4)) : Bytes();
    }
    int OpenHandle(const QString& interface = "vA")
    {
        if (!Send(OpenRequest(1, m_sequence++), "fe80::a", interface))
            return -1;
        const Bytes answer = Receive();
        return answer.size() >= 8 && answer[7] == 0 ? answer[5] : -1;
    }
    // The log lines the probe printed until now: a served exchange first, so
    // that everything sent before has been handled.
    QStringList LogsAfterAnExchange()
    {
        EXPECT_GE(OpenHandle(), 0);
        m_probe->Command(QStringLiteral("refused"), QStringLiteral("refused "));
        return m_probe->Logs();
    }

    std::unique_ptr<CNetnsPair> m_pair;
    std::unique_ptr<CLineProgram> m_probe;
    std::unique_ptr<CLineProgram> m_peer;
    int m_port = 0;
    std::uint8_t m_sequence = 1;
    bool m_secondVeth = false;
};

TEST_F(NetnsUdpTest, ALinkLocalPeerIsServedAsOneOwnerAndHearsOneDatagramPerFrame)
{
    const int handle = OpenHandle();
    ASSERT_GE(handle, 0);
    const std::uint8_t h = std::uint8_t(handle);

    Bytes bad = ShortRequest(kVersion, 1, h, 20);
    bad[7] ^= 1;
    ASSERT_TRUE(Send(bad));
    const Bytes reply = Receive();
    ASSERT_EQ(reply.size(), 10u);
    EXPECT_EQ(reply[7], 3);

    // A second datagram from the same address is the same owner; two frames
    // come back as two datagrams.
    ASSERT_TRUE(Send(qrntest::qcb::Join({ShortRequest(kVersion, 1, h, 21), ShortRequest(kVersion, 1, h, 22)})));
    const Bytes first = Receive();
    const Bytes second = Receive();
    ASSERT_EQ(first.size(), 12u);
    ASSERT_EQ(second.size(), 12u);
    EXPECT_EQ(first[6], 21);
    EXPECT_EQ(second[6], 22);
    EXPECT_EQ(first[7], 0);

    // An empty datagram takes nothing: the next exchange is the only answer.
    ASSERT_TRUE(Send({}));
    ASSERT_TRUE(Send(ShortRequest(kVersion, 1, h, 23)));
    const Bytes after = Receive();
    ASSERT_EQ(after.size(), 12u);
    EXPECT_EQ(after[6], 23);
}

TEST_F(NetnsUdpTest, TheSameAddressOverASecondVethIsNotTheOwner)
{
    ASSERT_TRUE(AddSecondVeth());
    const int handle = OpenHandle("vA");
    ASSERT_GE(handle, 0);
    const Bytes request = ShortRequest(kVersion, 1, std::uint8_t(handle), 30);
    ASSERT_TRUE(Send(request, "fe80::a", "vA2"));
    const Bytes refused = Receive();
    ASSERT_EQ(refused.size(), 10u);
    EXPECT_EQ(refused[7], 4);
    ASSERT_TRUE(Send(request, "fe80::a", "vA"));
    const Bytes served = Receive();
    ASSERT_EQ(served.size(), 12u);
    EXPECT_EQ(served[7], 0);
}

TEST_F(NetnsUdpTest, SourcesOffTheLinkIPv4AndPortZeroAreNeverAnsweredAndNamedOnce)
{
    // A host of another network, routed to B but not on B's link.
    ASSERT_TRUE(Ip(CNetnsPair::A, {"addr", "add", "2001:db8:1::1/64", "dev", "vA", "nodad"}));
    ASSERT_TRUE(Ip(CNetnsPair::B, {"route", "add", "2001:db8:1::/64", "via", m_pair->Ipv6(CNetnsPair::A)}));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(Send(OpenRequest(1, std::uint8_t(40 + i)), "2001:db8:1::1", "-", m_pair->Ipv6(CNetnsPair::B)));
    ASSERT_EQ(m_peer->Command(QStringLiteral("send4 %1 %2 %3")
                                  .arg(m_pair->Ipv4(CNetnsPair::B))
                                  .arg(m_port)
                                  .arg(Hex(OpenRequest(1, 50)))),
              QStringLiteral("sent"));
    ASSERT_EQ(m_peer->Command(QStringLiteral("raw fe80::a vA fe80::b %1 %2").arg(m_port).arg(Hex(OpenRequest(1, 51)))),
              QStringLiteral("sent"));

    // The same host's link-local address is served, and is the first answer.
    const QStringList logs = LogsAfterAnExchange();
    EXPECT_EQ(m_peer->Command(QStringLiteral("recv 0")), QStringLiteral("none"));
    EXPECT_EQ(m_peer->Command(QStringLiteral("pending4")), QStringLiteral("pending4 0"));
    EXPECT_EQ(logs.filter(QStringLiteral("2001:db8:1::1")).size(), 1) << logs.join('\n').toStdString();
    EXPECT_EQ(logs.filter(QStringLiteral("not on the interface's link")).size(), 1);
    EXPECT_EQ(logs.filter(QStringLiteral("source port 0")).size(), 1) << logs.join('\n').toStdString();
    EXPECT_EQ(logs.size(), 2) << "IPv4 never reaches the port";
}

TEST_F(NetnsUdpTest, AFloodFromManySourcesWritesNoMoreThanTheMinutesTenLines)
{
    ASSERT_TRUE(Ip(CNetnsPair::B, {"route", "add", "2001:db8:1::/64", "via", m_pair->Ipv6(CNetnsPair::A)}));
    for (int i = 1; i <= 30; ++i) {
        const QString address = QStringLiteral("2001:db8:1::%1").arg(i, 0, 16);
        ASSERT_TRUE(Ip(CNetnsPair::A, {"addr", "add", address + "/128", "dev", "vA", "nodad"}));
        ASSERT_TRUE(Send(OpenRequest(1, std::uint8_t(i)), address, "-", m_pair->Ipv6(CNetnsPair::B)));
    }
    // The flood goes to B's global address, whose neighbour entry A may still
    // be resolving when the link-local exchange below is answered.
    EXPECT_TRUE(qrntest::WaitUntil([&] {
        return m_probe->Command(QStringLiteral("refused"), QStringLiteral("refused ")) == QStringLiteral("refused 30");
    }));
    const QStringList logs = LogsAfterAnExchange();
    EXPECT_EQ(logs.size(), 10) << logs.join('\n').toStdString();
    EXPECT_EQ(m_probe->Command(QStringLiteral("refused"), QStringLiteral("refused ")), QStringLiteral("refused 30"));
}

} // namespace

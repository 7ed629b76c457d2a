// The engine against real mDNS peers: the engine in namespace B, its peers
// in namespace A, on both routes (B's own daemon, or the engine's own server
// when B has none). Skipped, with ip's reason, where namespaces are refused.
#include "tests/netns/netns_pair.h"
#include "tests/service/engine/engine_probe_client.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <unistd.h>

using namespace qrntest;
using namespace qrntest::netns;

namespace {

const QString kType = QStringLiteral("_quarn-0E._udp");

// The first whole line of a peer's output that holds the text, or empty when
// none came within the bound; `seen` keeps everything read.
QString WaitForLineWith(QProcess& peer, QString& seen, const QString& text, std::chrono::milliseconds bound)
{
    // Output already read is searched before the clock is looked at. A line left in `seen` by an
    // earlier call is returned at once, and what the last wait brought in is still searched after
    // the time has run out.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        for (const QString& line : seen.split(QLatin1Char('\n'))) {
            // Splitting also yields the unfinished tail. Of "a\nb" the pieces are "a" and "b", but
            // "b\n" is not in the text yet, so "b" has to wait for its line end.
            if (line.contains(text) && seen.contains(line + QLatin1Char('\n')))
                return line;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return QString();
        // Waits in steps of at most 100 ms, so the deadline is overrun by little when the peer
        // stays silent.
        peer.waitForReadyRead(100);
        seen += QString::fromUtf8(peer.readAll());
    }
}
const QString kDevice = QStringLiteral("0E:1234");

// A namespace left by a killed process that had this one's number made
// the check fail with "File exists", which skipped every namespace test as
// if namespaces were refused.
TEST(NetnsHarnessTest, ANamespaceLeftByAnEndedProcessOfThisNumberIsRemovedFirst)
{
    QProcess probe;
    probe.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("list")});
    // A machine without the ip program, or one where it fails, skips the test instead of failing
    // it.
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
        GTEST_SKIP() << "no ip netns here";
    // The same name the check makes for itself from the process number: process 4711 gets
    // qrn-check-4711. Creating it here stands in for the one a killed process left.
    const QString leftover = QStringLiteral("qrn-check-%1").arg(::getpid());
    QProcess add;
    add.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("add"), leftover});
    if (!add.waitForFinished(10000) || add.exitCode() != 0)
        GTEST_SKIP() << "namespaces refused: " << add.readAllStandardError().toStdString();
    // An empty answer means namespaces work. This and the next check are EXPECTs so that the
    // deletion at the end runs even when they fail.
    EXPECT_EQ(NamespacesRefused().toStdString(), "");
    EXPECT_FALSE(QFile::exists(QStringLiteral("/run/netns/") + leftover));
    // Normally there is nothing left to delete, so the result is ignored.
    QProcess::execute(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("delete"), leftover});
}

// The configuration comes back as text, and an empty text is the refusal. The first argument is
// the namespace; empty means the daemon would run outside one.
TEST(AvahiGuardTest, ADaemonIsStartedOnlyWithItsSafeSettings)
{
    const QString config = AvahiConfiguration("qrnB-1", {"peer", {"vB"}});
    // Each expected text includes its line end, so a longer value fails too:
    // "allow-interfaces=vB,eth0" does not hold "allow-interfaces=vB\n".
    for (const char* line : {"host-name=peer\n", "allow-interfaces=vB\n", "enable-wide-area=no\n",
                             "enable-reflector=no\n", "publish-hinfo=no\n", "publish-workstation=no\n"})
        EXPECT_TRUE(config.contains(line)) << line;
    // No interface, or no host name, is refused even inside a namespace.
    EXPECT_TRUE(AvahiConfiguration("qrnB-1", {"peer", {}}).isEmpty());
    EXPECT_TRUE(AvahiConfiguration("qrnB-1", {"", {"vB"}}).isEmpty());
    // Outside a namespace, lo alone.
    EXPECT_TRUE(AvahiConfiguration("", {"peer", {"eth0"}}).isEmpty());
    // One interface besides lo is enough to refuse the whole list.
    EXPECT_TRUE(AvahiConfiguration("", {"peer", {"lo", "eth0"}}).isEmpty());
    EXPECT_FALSE(AvahiConfiguration("", {"peer", {"lo"}}).isEmpty());
    // The daemon's own cache bound unless one is given.
    EXPECT_FALSE(config.contains("cache-entries-max"));
    // The third field is the cache bound. The line breaks on both sides make sure it stands on a
    // line of its own.
    EXPECT_TRUE(AvahiConfiguration("qrnB-1", {"peer", {"vB"}, 20000}).contains("\ncache-entries-max=20000\n"));
}

// Gives every test a fresh pair of namespaces with A's daemon running. What runs in B is left to
// the test: StartEngine starts the probe there, with or without a daemon beside it.
class NetnsEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString refused = NamespacesRefused();
        // Skipping here keeps the test's body from running, but TearDown still runs, with no pair,
        // probe or peers made.
        if (!refused.isEmpty())
            GTEST_SKIP() << refused.toStdString();
        m_pair = std::make_unique<CNetnsPair>();
        ASSERT_TRUE(m_pair->Error().isEmpty()) << m_pair->Error().toStdString();
        ASSERT_TRUE(m_pair->StartAvahi(CNetnsPair::A)) << m_pair->Error().toStdString();
    }
    void TearDown() override
    {
        // Peers and probe run inside the namespaces, so they are ended before the pair goes. The
        // probe is null when the setup was skipped or failed early.
        for (const auto& peer : m_peers)
            Stop(*peer);
        m_peers.clear();
        // The probe ends cleanly: no sanitizer report, no crash.
        if (m_probe) {
            EXPECT_EQ(m_probe->Finish(), 0) << m_probe->StandardError().toStdString();
        }
        m_probe.reset();
        m_pair.reset();
    }

    // The engine in B, on B's daemon or (without one) on its own server.
    void StartEngine(bool daemonInB, const QStringList& options = {})
    {
        // The daemon has to be up before the probe starts, because the route is checked as soon as
        // the probe is ready and must be "client" by then.
        if (daemonInB) {
            ASSERT_TRUE(m_pair->StartAvahi(CNetnsPair::B)) << m_pair->Error().toStdString();
        }
        m_probe = std::make_unique<CEngineProbe>(*m_pair, CNetnsPair::B,
                                                 QStringList{"--allow-interfaces=" + m_pair->Interface(CNetnsPair::B)} +
                                                     options);
        ASSERT_TRUE(m_probe->WaitReady()) << m_probe->StandardError().toStdString();
        ASSERT_EQ(m_probe->Route(), daemonInB ? "client" : "embedded");
    }

    // Its standard error merged into its output.
    QProcess& Peer(const QString& program, const QStringList& arguments)
    {
        // The vector holds pointers, so the reference returned stays good when later peers make
        // the vector grow.
        m_peers.push_back(m_pair->Start(CNetnsPair::A, program, arguments, {}, QProcess::MergedChannels));
        return *m_peers.back();
    }
    QProcess& Publish(const QString& name, int port, const QStringList& txt = {"k=v", "a=b"})
    {
        // avahi-publish keeps the record only while it runs, so stopping the returned process
        // withdraws the service. The TXT items follow the port as arguments.
        return Peer("avahi-publish", QStringList{"-s", name, kType, QString::number(port)} + txt);
    }

    // Interface index and protocol, with 0 for IPv4 and 1 for IPv6 as Avahi numbers them: index 7
    // gives "7:0" and "7:1". m_indexB must have been read first, or the text starts with 0 and
    // matches no event.
    QString Location(int protocol) const { return QStringLiteral("%1:%2").arg(m_indexB).arg(protocol); }

    // The engine on B's daemon, with A's device resolved on both protocols.
    void StartWithResolvedDevice()
    {
        // An ASSERT in here leaves only this helper, so its callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop with it.
        StartEngine(true);
        // The third field of a reply is its result. value() gives an empty string when the reply
        // is shorter, so a missing answer fails the comparison instead of reading past the end.
        ASSERT_EQ(m_probe->Command({"add", kType}).value(2), "1");
        Publish(kDevice, 5000);
        m_indexB = m_pair->InterfaceIndex(CNetnsPair::B);
        for (const int protocol : {0, 1})
            ASSERT_GE(m_probe->WaitForEvent({"location-resolved", kType, kDevice, Location(protocol)}, kFound), 0);
    }

    // The locations of a device, each as its fields after "location".
    QList<QStringList> Locations(const QString& name)
    {
        // The command has to come first: Listed() is read for the lines it produced. Dropping the
        // first word puts the location text at index 0.
        m_probe->Command({"locations", kType, name});
        QList<QStringList> locations;
        for (const QStringList& line : m_probe->Listed())
            locations.append(line.mid(1));
        return locations;
    }

    // Takes one device through its whole life on whichever route the test started: found, resolved
    // on both protocols, listed, then lost. It needs a started engine that has no other device,
    // since it checks the first and the last event of all.
    void ExpectDeviceFoundAndResolved()
    {
        m_indexB = m_pair->InterfaceIndex(CNetnsPair::B);
        ASSERT_GT(m_indexB, 0);
        ASSERT_EQ(m_probe->Command({"add", kType}).value(2), "1");
        QProcess& peer = Publish(kDevice, 5000);
        for (const int protocol : {0, 1}) {
            ASSERT_GE(m_probe->WaitForEvent({"location-resolved", kType, kDevice, Location(protocol)}, kFound), 0)
                << m_probe->StandardError().toStdString();
        }
        const QList<QStringList> events = m_probe->Events();
        ASSERT_FALSE(events.isEmpty());
        EXPECT_EQ(events.first(), (QStringList{"added", kType, kDevice}));
        // The device has two locations but is one device, so it is added once.
        EXPECT_EQ(events.count(QStringList{"added", kType, kDevice}), 1);
        for (const int protocol : {0, 1}) {
            const auto added = events.indexOf(QStringList{"location-added", kType, kDevice, Location(protocol)});
            const auto resolved = events.indexOf(QStringList{"location-resolved", kType, kDevice, Location(protocol)});
            // indexOf gives -1 for an event that never came, and -1 would pass the order check
            // below, so its presence is checked on its own.
            EXPECT_GE(added, 0);
            EXPECT_LT(added, resolved);
        }
        const QList<QStringList> locations = Locations(kDevice);
        ASSERT_EQ(locations.size(), 2);
        // loc, resolved, family, address, port, TXT, metric, MAC, properties
        EXPECT_EQ(locations[0].mid(0, 3), (QStringList{Location(0), "1", "2"}));
        // The IPv4 address is known from the pair. For the IPv6 one only the closing bracket and
        // the port are compared.
        EXPECT_EQ(locations[0][3], m_pair->Ipv4(CNetnsPair::A) + ":5000");
        EXPECT_EQ(locations[1].mid(0, 3), (QStringList{Location(1), "1", "23"}));
        EXPECT_TRUE(locations[1][3].endsWith("]:5000")) << locations[1][3].toStdString();
        for (const QStringList& location : locations) {
            EXPECT_EQ(location[4], "5000");
            // Items are quoted one by one, joined by spaces and kept in the order they were
            // published.
            EXPECT_EQ(location[5], "\"k=v\" \"a=b\"");
        }

        // Taken before the peer is stopped. The waits below then look only at lines from here on,
        // and a removal that arrives quickly is not missed.
        const int stopped = int(m_probe->Lines().size());
        Stop(peer);
        for (const int protocol : {0, 1}) {
            ASSERT_GE(m_probe->WaitForEvent({"location-removed", kType, kDevice, Location(protocol)}, kRemoved,
                                            stopped),
                      0);
        }
        ASSERT_GE(m_probe->WaitForEvent({"removed", kType, kDevice}, kRemoved, stopped), 0);
        // The device goes after both of its locations, never before.
        EXPECT_EQ(m_probe->Events(stopped).last(), (QStringList{"removed", kType, kDevice}));
    }

    std::unique_ptr<CNetnsPair> m_pair;
    std::unique_ptr<CEngineProbe> m_probe;
    std::vector<std::unique_ptr<QProcess>> m_peers;
    int m_indexB = 0;
};

TEST_F(NetnsEngineTest, TheDaemonsRouteFindsResolvesAndLosesADevice)
{
    StartEngine(true);
    ExpectDeviceFoundAndResolved();
}

TEST_F(NetnsEngineTest, TheEnginesOwnServerFindsResolvesAndLosesADevice)
{
    StartEngine(false);
    ExpectDeviceFoundAndResolved();
}

TEST_F(NetnsEngineTest, EachDaemonJoinsOnlyItsOwnVeth)
{
    StartEngine(true);
    for (const CNetnsPair::Side side : {CNetnsPair::A, CNetnsPair::B}) {
        const QString log = m_pair->AvahiLog(side);
        // Captures the name in log text such as "interface vA.IPv4", for either protocol.
        const QRegularExpression interface(QStringLiteral("interface (\\S+)\\.IPv[46]"));
        int named = 0;
        for (auto match = interface.globalMatch(log); match.hasNext(); ++named)
            EXPECT_EQ(match.next().captured(1), m_pair->Interface(side)) << log.toStdString();
        // Without this, a log that names no interface would pass, as the loop would compare
        // nothing.
        EXPECT_GT(named, 0) << log.toStdString();
    }
}

TEST_F(NetnsEngineTest, TheVethLocationCarriesItsAdapterRecord)
{
    // Set before the engine starts, so the record's MAC is known in advance. It is given in lower
    // case with colons and comes back in upper case with dashes.
    ASSERT_TRUE(m_pair->Run(CNetnsPair::B, "ip", {"link", "set", "vB", "address", "00:1a:2b:3c:4d:5e"}) == 0);
    StartEngine(true);
    m_indexB = m_pair->InterfaceIndex(CNetnsPair::B);
    ASSERT_EQ(m_probe->Command({"add", kType}).value(2), "1");
    Publish(kDevice, 5000);
    ASSERT_GE(m_probe->WaitForEvent({"location-added", kType, kDevice, Location(0)}, kFound), 0);
    QList<QStringList> locations = Locations(kDevice);
    ASSERT_FALSE(locations.isEmpty());
    // The kernel hands out the index, so it is read and built into the expected text; the other
    // values are fixed.
    const QString index = QString::number(m_indexB);
    EXPECT_EQ(locations[0][8], "loc=" + Location(0) + "|family=2|index=" + index +
                                   "|GUID=vB|name=vB|desc=vB|MTU=1500|type=ethernet|metric=750|MAC=00-1A-2B-3C-4D-5E");
    // Metric and MAC have fields of their own as well, which must agree with the record.
    EXPECT_EQ(locations[0][6], "750");
    EXPECT_EQ(locations[0][7], "00-1A-2B-3C-4D-5E");

    // A link change drops the cached list: the next location has the new MTU.
    ASSERT_TRUE(m_pair->SetMtu(CNetnsPair::B, 1400));
    const auto deadline = std::chrono::steady_clock::now() + kFound;
    // Waits for the engine to say it saw the change. A device published before that could still be
    // given the old list with MTU 1500.
    while (!m_probe->StandardError().contains("the network configuration changed") &&
           std::chrono::steady_clock::now() < deadline)
        m_probe->Command({"route"});
    ASSERT_TRUE(m_probe->StandardError().contains("the network configuration changed"));
    Publish("later", 5001);
    ASSERT_GE(m_probe->WaitForEvent({"location-added", kType, "later", Location(0)}, kFound), 0);
    locations = Locations("later");
    // A new device is looked at because it gets its location after the change; the first one's was
    // made before it.
    ASSERT_FALSE(locations.isEmpty());
    EXPECT_TRUE(locations[0][8].contains("|MTU=1400|")) << locations[0][8].toStdString();
}

TEST_F(NetnsEngineTest, PingsTheResolvedDeviceAndBoundsTheWait)
{
    ASSERT_NO_FATAL_FAILURE(StartWithResolvedDevice());
    // The argument is the wait in milliseconds. The reply has the outcome in its third field and
    // the time taken in its fourth.
    EXPECT_EQ(m_probe->Command({"ping", kType, kDevice, "2000"}).value(2), "1")
        << m_probe->StandardError().toStdString();

    // A device not resolved yet answers false at once.
    ASSERT_EQ(m_probe->Command({"autoresolve", kType, "0"}).value(2), "1");
    // With automatic resolving off, the device gets a location but no address, so there is nothing
    // to ping.
    Publish("unresolved", 5001);
    ASSERT_GE(m_probe->WaitForEvent({"location-added", kType, "unresolved", Location(0)}, kFound), 0);
    const QStringList unresolved = m_probe->Command({"ping", kType, "unresolved", "60000"});
    EXPECT_EQ(unresolved.value(2), "0");
    // A minute was asked for. Staying under a second tells an immediate answer from a wait that
    // ended at the ten-second bound.
    EXPECT_LT(unresolved.value(3).toInt(), 1000);

    // Echoes ignored: a minute asked for, at most ten seconds waited.
    ASSERT_TRUE(m_pair->Sysctl(CNetnsPair::A, "net.ipv4.icmp_echo_ignore_all", "1"));
    // The device is resolved on both protocols, so an echo over either one could answer; both have
    // to be silenced.
    ASSERT_TRUE(m_pair->Sysctl(CNetnsPair::A, "net.ipv6.icmp.echo_ignore_all", "1"));
    // The command may take 30 seconds, well over the ten the engine waits, so the harness does not
    // give up before the engine answers. The check below leaves one second of slack.
    const QStringList ignored = m_probe->Command({"ping", kType, kDevice, "60000"}, 30s);
    EXPECT_EQ(ignored.value(2), "0");
    EXPECT_LT(ignored.value(3).toInt(), 11000);
}

// Where the ping socket is refused (Debian's empty ping_group_range), a raw
// socket: each family's echo is answered while the peer ignores the other's.
TEST_F(NetnsEngineTest, PingsGoThroughARawSocketWhereThePingSocketIsRefused)
{
    // A range whose start lies above its end holds no group, so nobody may open a ping socket. It
    // is set before the engine starts so that the engine finds it that way.
    ASSERT_TRUE(m_pair->Sysctl(CNetnsPair::B, "net.ipv4.ping_group_range", "1 0"));
    ASSERT_NO_FATAL_FAILURE(StartWithResolvedDevice());
    EXPECT_FALSE(m_probe->StandardError().contains("Pings are not available")) << m_probe->StandardError().toStdString();

    // One family is silenced at a time, so the answer can only have come over the other. The last
    // ping, with both silenced, shows that the earlier successes were real replies.
    ASSERT_TRUE(m_pair->Sysctl(CNetnsPair::A, "net.ipv4.icmp_echo_ignore_all", "1"));
    EXPECT_EQ(m_probe->Command({"ping", kType, kDevice, "3000"}).value(2), "1") << "over IPv6";
    ASSERT_TRUE(m_pair->Sysctl(CNetnsPair::A, "net.ipv4.icmp_echo_ignore_all", "0"));
    ASSERT_TRUE(m_pair->Sysctl(CNetnsPair::A, "net.ipv6.icmp.echo_ignore_all", "1"));
    EXPECT_EQ(m_probe->Command({"ping", kType, kDevice, "3000"}).value(2), "1") << "over IPv4";
    ASSERT_TRUE(m_pair->Sysctl(CNetnsPair::A, "net.ipv4.icmp_echo_ignore_all", "1"));
    EXPECT_EQ(m_probe->Command({"ping", kType, kDevice, "500"}).value(2), "0") << "both ignored";
}

// A forger on the link answers every echo from the address pinged, with its
// identifier and sequence, while the peer's own system answers none: only
// a reply with the echo's own data counts, under either socket kind.
class NetnsForgedEchoTest : public NetnsEngineTest, public ::testing::WithParamInterface<const char*> {};

// Runs once for each socket kind. The peer's own system is silenced on both families, so the
// forger is the only one left to answer and the ping's result depends on what the forger sends
// back.
TEST_P(NetnsForgedEchoTest, OnlyARepliedTokenCounts)
{
    // "0 0" lets the engine's group open ping sockets; "1 0" leaves it a raw one.
    ASSERT_TRUE(m_pair->Sysctl(CNetnsPair::B, "net.ipv4.ping_group_range", GetParam()));
    // The range above has to be in place before this, since the engine starts in here.
    ASSERT_NO_FATAL_FAILURE(StartWithResolvedDevice());
    ASSERT_TRUE(m_pair->Sysctl(CNetnsPair::A, "net.ipv4.icmp_echo_ignore_all", "1"));
    ASSERT_TRUE(m_pair->Sysctl(CNetnsPair::A, "net.ipv6.icmp.echo_ignore_all", "1"));
    // A helper program that takes its mode from standard input and prints a line for every echo it
    // answers. It must say "ready" before the first ping, or echoes would go unanswered for the
    // wrong reason.
    QProcess& forger = Peer(QStringLiteral(QRN_ECHO_FORGER), {});
    QString seen;
    ASSERT_FALSE(WaitForLine(forger, seen, "ready", kReady).isEmpty()) << seen.toStdString();

    struct Case {
        const char* mode;
        const char* answered;
    };
    QStringList tokens;
    // Replies with altered or fixed data must not count; the faithful copy must. That last case
    // also shows that the forger's replies do reach the engine, so the two zeros before it are
    // real refusals.
    for (const Case c : {Case{"altered", "0"}, Case{"fixed", "0"}, Case{"echo", "1"}}) {
        SCOPED_TRACE(c.mode);
        forger.write(QByteArray("mode ") + c.mode + "\n");
        // The mode is confirmed before the ping is sent; otherwise the first echo could still be
        // answered in the previous mode.
        ASSERT_FALSE(WaitForLine(forger, seen, QString("ok mode ") + c.mode, kReady).isEmpty());
        // Marks where this mode's output begins, so that a "forged" line of an earlier mode is not
        // taken for this one's.
        const qsizetype before = seen.size();
        EXPECT_EQ(m_probe->Command({"ping", kType, kDevice, "1500"}).value(2).toStdString(), c.answered)
            << m_probe->StandardError().toStdString();
        // The forger answered the echoes.
        if (!seen.mid(before).contains("forged ")) {
            EXPECT_FALSE(WaitForLine(forger, seen, "forged ", kReady).isEmpty());
        }
    }
    // What each echo carried, after its identifier and sequence: data of
    // its own beyond the fixed text.
    for (const QString& line : seen.split('\n')) {
        // Fields count from 0, so this drops the first four words and keeps the data.
        if (line.startsWith("forged "))
            tokens << line.section(' ', 4);
    }
    // Three modes were pinged, so there is at least one echo for each.
    ASSERT_GE(tokens.size(), 3);
    // removeDuplicates returns how many it took out; 0 means that no two echoes carried the same
    // data.
    EXPECT_EQ(tokens.removeDuplicates(), 0) << tokens.join(' ').toStdString();
    // The fixed beginning is 22 hex digits, eleven bytes. A longer token has something after it.
    for (const QString& token : tokens)
        EXPECT_TRUE(token.startsWith("517561726e2d50494e4700") && token.size() > 22) << token.toStdString();
}

// The values contain a space, which a test name may not, so the cases are named by position: index
// 0 is "0 0", the ping sockets.
INSTANTIATE_TEST_SUITE_P(SocketKinds, NetnsForgedEchoTest, ::testing::Values("0 0", "1 0"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0 ? "PingSockets" : "RawSockets");
                         });

TEST_F(NetnsEngineTest, AnAnnouncementReachesThePeerOverIPv6AndGoesWhenRevoked)
{
    StartEngine(true);
    // Started before the announcement and left running, so one process reports both the coming and
    // the going. In its parsable output "=" starts a resolved record and "-" one that has gone.
    QProcess& watcher = Peer("avahi-browse", {"-rp", "_qt._udp"});
    const QStringList announced = m_probe->Command({"announce", "_qt._udp", "inst", "4242", "-1"});
    // The reply carries the announcement's number, which revoke needs later; 0 would mean it was
    // refused.
    ASSERT_GT(announced.value(2).toUInt(), 0u);
    QString seen;
    const QString line = WaitForLineWith(watcher, seen, "=;vA;IPv6;inst;_qt._udp;local;qrn-peer-b.local;", kFound);
    ASSERT_FALSE(line.isEmpty()) << seen.toStdString();
    // The port is followed by an empty TXT field, hence the semicolon at the end.
    EXPECT_TRUE(line.endsWith(";4242;")) << line.toStdString();
    // Looks at everything read so far, not just the matching line: no IPv4 record of the instance
    // may have come with it.
    EXPECT_FALSE(seen.contains(";IPv4;inst;")) << seen.toStdString();
    m_probe->Command({"revoke", announced.value(2)});
    EXPECT_FALSE(WaitForLineWith(watcher, seen, "-;vA;IPv6;inst;_qt._udp;local", kRemoved).isEmpty())
        << seen.toStdString();
}

TEST_F(NetnsEngineTest, ATakenNameIsAnnouncedUnderTheNextOne)
{
    StartEngine(true);
    QProcess& taken = Peer("avahi-publish", {"-s", "inst", "_qt._udp", "1000"});
    // avahi-publish prints once it has something to report, so waiting for output gives it time to
    // hold the name before the engine asks for the same one.
    ASSERT_TRUE(taken.waitForReadyRead(int(kFound.count())));
    QProcess& watcher = Peer("avahi-browse", {"-rp", "_qt._udp"});
    // The announcement succeeds although the name is taken. The peer is then expected to see it as
    // "inst #2".
    ASSERT_GT(m_probe->Command({"announce", "_qt._udp", "inst", "4242", "-1"}).value(2).toUInt(), 0u);
    QString seen;
    // Parsable output writes the space and the hash sign as \032 and \035.
    EXPECT_FALSE(
        WaitForLineWith(watcher, seen, "=;vA;IPv6;inst\\032\\0352;_qt._udp;local;qrn-peer-b.local;", kFound).isEmpty())
        << seen.toStdString();
}

TEST_F(NetnsEngineTest, ARestartedDaemonGetsTheDeviceAndTheAnnouncementBack)
{
    StartEngine(true);
    m_indexB = m_pair->InterfaceIndex(CNetnsPair::B);
    ASSERT_EQ(m_probe->Command({"add", kType}).value(2), "1");
    Publish(kDevice, 5000);
    ASSERT_GE(m_probe->WaitForEvent({"location-resolved", kType, kDevice, Location(0)}, kFound), 0);
    ASSERT_GT(m_probe->Command({"announce", "_qt._udp", "inst", "4242", "-1"}).value(2).toUInt(), 0u);

    m_pair->StopAvahi(CNetnsPair::B);
    ASSERT_TRUE(m_pair->StartAvahi(CNetnsPair::B)) << m_pair->Error().toStdString();
    // Only lines from here on count, so the resolution seen before the stop can't satisfy the
    // wait.
    const int restarted = int(m_probe->Lines().size());
    // Nobody asks again: the engine makes its client anew on its own.
    ASSERT_GE(m_probe->WaitForEvent({"location-resolved", kType, kDevice, Location(0)}, kFound, restarted), 0)
        << m_probe->StandardError().toStdString();
    // The device came back as itself, not as a second entry.
    EXPECT_TRUE(m_probe->Command({"devices", kType}).value(2) == "1");
    EXPECT_EQ(m_probe->Command({"route"}).value(2), "client");
    QString browsed;
    const auto deadline = std::chrono::steady_clock::now() + kFound;
    // With -t avahi-browse ends after listing what is there, so it is run again until the
    // announcement shows or the time is up.
    while (!browsed.contains("=;vA;IPv6;inst;") && std::chrono::steady_clock::now() < deadline)
        m_pair->Run(CNetnsPair::A, "avahi-browse", {"-rpt", "_qt._udp"}, &browsed);
    EXPECT_TRUE(browsed.contains("=;vA;IPv6;inst;_qt._udp;local;qrn-peer-b.local;")) << browsed.toStdString();
}

TEST_F(NetnsEngineTest, ADaemonAppearingWhileTheEngineRunsItsOwnServerTakesOverOnce)
{
    StartEngine(false);
    ASSERT_EQ(m_probe->Command({"add", kType}).value(2), "1");
    ASSERT_TRUE(m_pair->StartAvahi(CNetnsPair::B)) << m_pair->Error().toStdString();
    const auto deadline = std::chrono::steady_clock::now() + kFound;
    // Each command waits for its reply, which paces the loop. The route is asked for once more
    // afterwards, so running out of time fails the test.
    while (m_probe->Command({"route"}).value(2) != "client" && std::chrono::steady_clock::now() < deadline) {
    }
    ASSERT_EQ(m_probe->Command({"route"}).value(2), "client");
    // It finds devices on the daemon's route, switched once and never renamed.
    m_indexB = m_pair->InterfaceIndex(CNetnsPair::B);
    Publish(kDevice, 5000);
    ASSERT_GE(m_probe->WaitForEvent({"location-resolved", kType, kDevice, Location(0)}, kFound), 0);
    const QString traces = m_probe->StandardError();
    // The engine's log and the daemon's are both checked, as either side could be the one to
    // notice a clash over the host name.
    EXPECT_EQ(traces.count("the system's mDNS daemon appeared"), 1) << traces.toStdString();
    EXPECT_FALSE(traces.contains("host name taken")) << traces.toStdString();
    EXPECT_FALSE(m_pair->AvahiLog(CNetnsPair::B).contains("conflict")) << m_pair->AvahiLog(CNetnsPair::B).toStdString();
}

TEST_F(NetnsEngineTest, AFloodOfInstancesIsBoundedWithOneWarning)
{
    StartEngine(true, {"--max-devices=8", "--max-locations=2"});
    ASSERT_EQ(m_probe->Command({"add", kType}).value(2), "1");
    // Ten instances against a limit of eight: two are over it, yet only one warning is allowed.
    Peer(QStringLiteral(QRN_TEST_PUBLISHER), {kType, "6000", "flood", "--count", "10"});
    ASSERT_GE(m_probe->WaitFor(
                  [](const QStringList& line) {
                      return line.value(0) == "log" && line.value(2).contains("devices, the most it keeps");
                  },
                  kFound),
              0);
    // A refused one means eight were taken already.
    EXPECT_EQ(m_probe->Command({"devices", kType}).value(2), "8");
    EXPECT_EQ(m_probe->CountLog("Browser _quarn-0E._udp: 8 devices, the most it keeps"), 1);
    EXPECT_EQ(m_probe->Command({"route"}).value(2), "client");
}

TEST_F(NetnsEngineTest, TxtBytesThatAreNotUtf8AreRepairedAndAZeroByteEndsAnItem)
{
    StartEngine(true);
    m_indexB = m_pair->InterfaceIndex(CNetnsPair::B);
    ASSERT_EQ(m_probe->Command({"add", kType}).value(2), "1");
    // The bytes are "k=" and then FF, which never occurs in UTF-8. It is replaced by U+FFFD, whose
    // three bytes EF BF BD the check below spells out.
    Peer(QStringLiteral(QRN_TEST_PUBLISHER), {kType, "6001", "bad", "--txt-hex", "6b3dff"});
    // The first item is "a", a zero byte and "b", of which only "a" remains. The second item shows
    // that the cut ends its own item and not the record.
    Peer(QStringLiteral(QRN_TEST_PUBLISHER), {kType, "6002", "cut", "--txt-hex", "610062", "--txt-hex", "7a"});
    // Both locations of both devices must be resolved first: the loops below would pass without
    // checking anything if a list were empty.
    for (const QString& name : {QStringLiteral("bad"), QStringLiteral("cut")}) {
        for (const int protocol : {0, 1})
            ASSERT_GE(m_probe->WaitForEvent({"location-resolved", kType, name, Location(protocol)}, kFound), 0);
    }
    for (const QStringList& location : Locations("bad"))
        EXPECT_EQ(location[5], QString::fromUtf8("\"k=\xEF\xBF\xBD\""));
    for (const QStringList& location : Locations("cut"))
        EXPECT_EQ(location[5], "\"a\" \"z\"");
    // One warning per repaired record, naming the device and the location.
    for (const int protocol : {0, 1})
        EXPECT_EQ(m_probe->CountLog("The TXT record of bad at " + Location(protocol) + " was not valid UTF-8"), 1);
    // Cutting at a zero byte is not a repair, so it gives no warning.
    EXPECT_EQ(m_probe->CountLog("The TXT record of cut"), 0);
    EXPECT_EQ(m_probe->Command({"route"}).value(2), "client");
}

TEST_F(NetnsEngineTest, QCBDeviceRecordsReachThePeerWithTheirTxtAndNewBasesChangeOnlyTheTxt)
{
    StartEngine(true);
    QProcess& watcher = Peer("avahi-browse", {"-rp", "_quarn-0E._udp"});
    // The device number 14 appears in the name as hex 0E, giving "0E:1234". The two bases, 0x340
    // for requests and 0x2A0 for responses, come back in the TXT record.
    const QString id = m_probe->Command({"qcb-device", "0", "5000", "14", "1234", "3", "0x340", "0x2A0", "1"}).value(2);
    ASSERT_FALSE(id.isEmpty());
    QString seen;
    const QString line =
        WaitForLineWith(watcher, seen, "=;vA;IPv6;0E\\0581234;_quarn-0E._udp;local;qrn-peer-b.local;", kFound);
    ASSERT_FALSE(line.isEmpty()) << seen.toStdString();
    // avahi-browse prints the items last first, and a colon as \058.
    EXPECT_TRUE(line.endsWith(";5000;\"gw_overlap=2\" \"gw_examine=1024\" \"gw_set=1024\" \"comver=3\" "
                              "\"resbase=0x2A0\" \"reqbase=0x340\" \"cankbaud=1000\" \"canif=0\" \"txtvers=1\""))
        << line.toStdString();
    EXPECT_FALSE(seen.contains(";IPv4;0E\\0581234;")) << seen.toStdString();

    // Only the request base changes, from 0x340 to 0x350. The checks after the loop make sure that
    // the name, the host and the port stayed as they were.
    m_probe->Command({"qcb-update", id, "3", "0x350", "0x2A0"});
    Stop(watcher);
    QString browsed;
    bool updated = false;
    const auto deadline = std::chrono::steady_clock::now() + kFound;
    while (!updated && std::chrono::steady_clock::now() < deadline) {
        // Every run makes a fresh listing, so the loop ends as soon as the new base can be seen.
        m_pair->Run(CNetnsPair::A, "avahi-browse", {"-rpt", "_quarn-0E._udp"}, &browsed);
        updated = browsed.contains("\"reqbase=0x350\"");
    }
    EXPECT_TRUE(updated) << browsed.toStdString();
    EXPECT_TRUE(browsed.contains("=;vA;IPv6;0E\\0581234;_quarn-0E._udp;local;qrn-peer-b.local;")) << browsed.toStdString();
    EXPECT_TRUE(browsed.contains(";5000;\"gw_overlap=2\"")) << browsed.toStdString();

    QProcess& gone = Peer("avahi-browse", {"-rp", "_quarn-0E._udp"});
    ASSERT_FALSE(WaitForLineWith(gone, seen, "=;vA;IPv6;0E\\0581234;", kFound).isEmpty());
    m_probe->Command({"qcb-remove", id});
    EXPECT_FALSE(WaitForLineWith(gone, seen, "-;vA;IPv6;0E\\0581234;_quarn-0E._udp;local", kRemoved).isEmpty())
        << seen.toStdString();
}

TEST_F(NetnsEngineTest, QCBGatewayRecordsNameTheHostAndTwoServicesOfOneHostGetTheNextName)
{
    StartEngine(true);
    QProcess& watcher = Peer("avahi-browse", {"-rp", "_quarn-gw-can._udp"});
    // The name is built from the text given and the host. Unescaped, the peer sees "0B::QCB 1 on
    // qrn-peer-b".
    ASSERT_FALSE(m_probe->Command({"qcb-gateway", "2", "6000", "1", "QCB"}).isEmpty());
    QString seen;
    const QString line = WaitForLineWith(
        watcher, seen, "=;vA;IPv6;0B\\058\\058QCB\\0321\\032on\\032qrn-peer-b;_quarn-gw-can._udp;local;", kFound);
    ASSERT_FALSE(line.isEmpty()) << seen.toStdString();
    EXPECT_TRUE(line.endsWith(";6000;\"gw_overlap=2\" \"gw_examine=256\" \"gw_set=1024\" \"cankbaud=250\" "
                              "\"canif=0\" \"txtvers=1\""))
        << line.toStdString();

    // A second service on the same host, with the same interface.
    CEngineProbe second(*m_pair, CNetnsPair::B, {"--allow-interfaces=" + m_pair->Interface(CNetnsPair::B)});
    // The first probe is still running and holds the name, so the second has to meet it on the
    // same host.
    ASSERT_TRUE(second.WaitReady()) << second.StandardError().toStdString();
    // Same arguments except for the port, so both ask for the same name. The second is expected to
    // end up with " #2" after it.
    ASSERT_FALSE(second.Command({"qcb-gateway", "2", "6001", "1", "QCB"}).isEmpty());
    EXPECT_FALSE(WaitForLineWith(watcher, seen,
                                 "=;vA;IPv6;0B\\058\\058QCB\\0321\\032on\\032qrn-peer-b\\032\\0352;_quarn-gw-can._udp;",
                                 kFound)
                     .isEmpty())
        << seen.toStdString();
    // TearDown ends only m_probe, so this one's exit is checked here.
    EXPECT_EQ(second.Finish(), 0) << second.StandardError().toStdString();
}

} // namespace

// Pings over the bus, the service's host in a network namespace of its own:
// its lo holds 192.0.2.1, which its own system answers, and carries the rest
// of 192.0.2.0/24, which nobody answers. Pings wait beside every other call,
// each client has a bound of pings in progress, each user a share of the
// service's places that leaves room for the others, and pings go out
// through the system's ping sockets or, where its group is outside their
// range, a raw socket. Skipped where namespaces are refused.
#include "tests/service/dbus/bus_service_fixture.h"

#include "tests/service/support/child_process.h"
#include "tests/service/support/wait.h"

#include <QFile>

#include <unistd.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace qrntest;

namespace {

constexpr int kBrowseNew = 0;
// The fake route resolves a location of interface N to 192.0.2.N.
constexpr int kSilent = 15;
constexpr int kAnswering = 1;
// Users apart from the test's own (root), for their clients' uid and gid:
// nobody, daemon and bin, which every Debian system has, and whose groups
// the bus daemon can look up.
constexpr int kOtherUser = 65534;
constexpr int kThirdUser = 1;
constexpr int kFourthUser = 2;

// Sets the namespace up, then runs the rest of its arguments: the range of
// groups that may open ping sockets ("default": a new namespace's, none),
// and "raw" or "no-raw" for whether CAP_NET_RAW stays.
const QString kNamespaceScript = QStringLiteral(
    "range=$1; raw=$2; shift 2\n"
    "ip link set lo up && ip addr add 192.0.2.1/32 dev lo && ip route add 192.0.2.0/24 dev lo || exit 1\n"
    "if [ \"$range\" != default ]; then echo \"$range\" > /proc/sys/net/ipv4/ping_group_range || exit 1; fi\n"
    "if [ \"$raw\" = raw ]; then exec \"$@\"; fi\n"
    "exec setpriv --bounding-set=-net_raw --inh-caps=-net_raw -- \"$@\"\n");

QStringList NamespaceLauncher(const QString& range, bool raw)
{
    QStringList launcher{QStringLiteral("unshare")};
    // Elsewhere a user namespace of its own gives it the namespace's network.
    if (::geteuid() != 0)
        launcher << QStringLiteral("--user") << QStringLiteral("--map-root-user");
    return launcher << QStringLiteral("--net") << QStringLiteral("--") << QStringLiteral("sh") << QStringLiteral("-c")
                    << kNamespaceScript << QStringLiteral("sh") << range
                    << (raw ? QStringLiteral("raw") : QStringLiteral("no-raw"));
}

// "outcomes" and each word its count of times, as the client says them.
std::string Outcomes(std::initializer_list<std::pair<const char*, int>> runs)
{
    QStringList words{QStringLiteral("outcomes")};
    for (const auto& [word, count] : runs)
        words += QStringList(count, QString::fromLatin1(word));
    return words.join(QLatin1Char(' ')).toStdString();
}

std::string Outcomes(const char* word, int count)
{
    return Outcomes({{word, count}});
}

// The client's outcomes once every call it sent has its answer or the wait has passed.
std::string OutcomesOf(CClientProcess& client, int waitMs)
{
    return client.Command(QStringLiteral("outcomes %1").arg(waitMs)).join(QLatin1Char(' ')).toStdString();
}

class PingsTest : public BusServiceTest {
protected:
    void SetUp() override { StartHost(QStringLiteral("default"), true); }

    void StartHost(const QString& range, bool raw)
    {
        m_hostLauncher = NamespaceLauncher(range, raw);
        const RunResult tried = RunProgram(m_hostLauncher[0], m_hostLauncher.mid(1) << QStringLiteral("true"),
                                           QProcessEnvironment::systemEnvironment());
        if (!tried.finished || tried.exitCode != 0)
            GTEST_SKIP() << "no network namespace here: " << (tried.output + tried.error).toStdString();
        BusServiceTest::SetUp();
    }

    // A client browsing the type, and its devices "silent" and "answering",
    // resolved.
    std::unique_ptr<CClientProcess> Devices()
    {
        auto browser = NewClient();
        EXPECT_EQ(browser->Outcome("AddServiceType", "s", {kType}), "ok");
        Browse(kBrowseNew, QStringLiteral("silent"), kSilent, 0);
        Browse(kBrowseNew, QStringLiteral("answering"), kAnswering, 0);
        EXPECT_TRUE(Answer(QStringLiteral("silent"), kSilent, 0, 5000, {}));
        EXPECT_TRUE(Answer(QStringLiteral("answering"), kAnswering, 0, 5000, {}));
        return browser;
    }

    // The client's COUNT pings of the silent device, each of 10 s, in
    // progress once the call after them is answered: the service reads a
    // client's calls in order.
    static void SendSilentPings(CClientProcess& client, int count)
    {
        client.Command(QStringLiteral("send %1 Ping ssu %2 silent 10000").arg(count).arg(kType));
        EXPECT_EQ(client.Outcome("ListDevices"), "ok");
    }

    QString HostError()
    {
        QFile file(m_bus.Folder() + "/host.stderr");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

TEST_F(PingsTest, TwentyPingsNobodyAnswersKeepNoOtherCallWaiting)
{
    const auto browser = Devices();
    std::vector<std::unique_ptr<CClientProcess>> pingers;
    // Past one user's bound: the third client is another user's.
    for (const auto& [count, user] : {std::pair{8, -1}, std::pair{8, -1}, std::pair{4, kOtherUser}}) {
        pingers.push_back(NewClient(user));
        SendSilentPings(*pingers.back(), count);
    }

    // Another client's calls, the engine's actions among them, within a second.
    const auto other = NewClient();
    other->Command(QStringLiteral("send 1 AddServiceType s _other._udp"));
    other->Command(QStringLiteral("send 1 Resolve ss %1 answering").arg(kType));
    other->Command(QStringLiteral("send 1 GetDevice ss %1 silent").arg(kType));
    EXPECT_EQ(OutcomesOf(*other, 1000), Outcomes("ok", 3));
    EXPECT_EQ(browser->Outcome("AddServiceType", "s", {kType}), "ok");
    // The pings are still waiting for their echo.
    EXPECT_EQ(OutcomesOf(*pingers[0], 0), Outcomes("pending", 8));

    const QList<int> counts{8, 8, 4};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(OutcomesOf(*pingers[i], 30000), Outcomes("Timeout", counts[i])) << i;
    // The address that answers does, through the means the host took.
    EXPECT_EQ(pingers[0]->Outcome("Ping", "ssu", {kType, "answering", "5000"}), "ok")
        << Host("pinger").toStdString();
}

TEST_F(PingsTest, AClientHasEightPingsInProgressAndUsersLeaveRoomForEachOther)
{
    const auto browser = Devices();
    // The first user alone takes half the places: its third connection's
    // pings, and any ninth of a connection, are refused.
    std::vector<std::unique_ptr<CClientProcess>> first;
    for (int i = 0; i < 3; ++i) {
        first.push_back(NewClient());
        SendSilentPings(*first.back(), 8);
        EXPECT_EQ(first.back()->Outcome("Ping", "ssu", {kType, "silent", "10"}), "Busy") << i;
    }
    EXPECT_EQ(OutcomesOf(*first[2], 0), Outcomes("Busy", 8));
    // A second user gets half of the sixteen left, and nothing more over
    // a second connection.
    std::vector<std::unique_ptr<CClientProcess>> second;
    for (int i = 0; i < 2; ++i) {
        second.push_back(NewClient(kOtherUser));
        SendSilentPings(*second.back(), 8);
    }
    EXPECT_EQ(OutcomesOf(*second[0], 0), Outcomes("pending", 8));
    EXPECT_EQ(OutcomesOf(*second[1], 0), Outcomes("Busy", 8));
    // Whatever those two hold, a third user is served, half of what is
    // left, and still a fourth after it; the first user's new pings wait
    // until it fits again.
    const auto third = NewClient(kThirdUser);
    SendSilentPings(*third, 8);
    EXPECT_EQ(OutcomesOf(*third, 0), Outcomes({{"pending", 4}, {"Busy", 4}}));
    const auto fourth = NewClient(kFourthUser);
    EXPECT_EQ(fourth->Outcome("Ping", "ssu", {kType, "answering", "5000"}), "ok");
    EXPECT_EQ(first[2]->Outcome("Ping", "ssu", {kType, "answering", "5000"}), "Busy");
    EXPECT_EQ(first[2]->Outcome("AddServiceType", "s", {"_other._udp"}), "ok");

    // The pings taken before the others came run to their end, and an
    // ended ping frees its place.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(OutcomesOf(*first[i], 30000), Outcomes("Timeout", 8)) << i;
    EXPECT_EQ(OutcomesOf(*second[0], 30000), Outcomes("Timeout", 8));
    EXPECT_EQ(OutcomesOf(*third, 30000), Outcomes({{"Timeout", 4}, {"Busy", 4}}));
    EXPECT_EQ(first[2]->Outcome("Ping", "ssu", {kType, "answering", "5000"}), "ok");
    EXPECT_EQ(second[1]->Outcome("Ping", "ssu", {kType, "answering", "5000"}), "ok");
}

TEST_F(PingsTest, OneUsersConnectionsHoldHalfThePlacesAndOneThatLeavesEndsItsOwn)
{
    const auto browser = Devices();
    std::vector<std::unique_ptr<CClientProcess>> mine;
    for (int i = 0; i < 4; ++i) {
        mine.push_back(NewClient());
        SendSilentPings(*mine.back(), 8);
    }
    // The user's first two connections hold its sixteen places.
    EXPECT_EQ(OutcomesOf(*mine[0], 0), Outcomes("pending", 8));
    EXPECT_EQ(OutcomesOf(*mine[1], 0), Outcomes("pending", 8));
    for (int i : {2, 3})
        EXPECT_EQ(OutcomesOf(*mine[i], 0), Outcomes("Busy", 8)) << i;
    // Other users' pings are served meanwhile.
    for (const int user : {kOtherUser, kThirdUser}) {
        const auto other = NewClient(user);
        ASSERT_FALSE(other->Name().isEmpty()) << user;
        EXPECT_EQ(other->Outcome("Ping", "ssu", {kType, "answering", "5000"}), "ok") << user;
    }
    // Another user's eight, and the user's own ping beyond its sixteen is
    // refused.
    const auto other = NewClient(kOtherUser);
    SendSilentPings(*other, 8);
    EXPECT_EQ(OutcomesOf(*other, 0), Outcomes("pending", 8));
    EXPECT_EQ(mine[2]->Outcome("Ping", "ssu", {kType, "answering", "5000"}), "Busy");

    // The second connection leaves: its pings end, and their places are the
    // user's again, while the first one's pings, which would time out
    // before its own, wait on.
    mine[1]->Kill();
    EXPECT_TRUE(WaitUntil([&] { return mine[2]->Outcome("Ping", "ssu", {kType, "answering", "5000"}) == "ok"; },
                          std::chrono::seconds(20)));
    EXPECT_EQ(OutcomesOf(*mine[0], 0), Outcomes("pending", 8));
}

struct MeansCase {
    const char* name;
    const char* range; // the namespace's net.ipv4.ping_group_range, or "default"
    bool raw;          // CAP_NET_RAW kept
    const char* means; // IPv4 then IPv6
    const char* answering;
};

void PrintTo(const MeansCase& c, std::ostream* out)
{
    *out << c.name;
}

class PingMeansTest : public PingsTest, public ::testing::WithParamInterface<MeansCase> {
protected:
    void SetUp() override { StartHost(QString::fromLatin1(GetParam().range), GetParam().raw); }
};

TEST_P(PingMeansTest, PingSocketsFirstThenARawSocket)
{
    const MeansCase& c = GetParam();
    const auto browser = Devices();
    EXPECT_EQ(Host("pinger").toStdString(), c.means);
    EXPECT_EQ(browser->Outcome("Ping", "ssu", {kType, "answering", "5000"}), c.answering);
    EXPECT_EQ(browser->Outcome("Ping", "ssu", {kType, "silent", "200"}), "Timeout");
    const bool warned = HostError().contains(
        "Pings are not available for IPv4 IPv6 (Permission denied): this process's group must be within "
        "net.ipv4.ping_group_range, or the process needs CAP_NET_RAW");
    EXPECT_EQ(warned, QLatin1String(c.means) == "none none") << HostError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Means, PingMeansTest,
    ::testing::Values(MeansCase{"PingSocketsWhereTheGroupIsInTheRange", "0 0", true, "datagram datagram", "ok"},
                      MeansCase{"ARawSocketWhereItIsNot", "default", true, "raw raw", "ok"},
                      MeansCase{"NoneWithoutCapNetRawEither", "default", false, "none none", "Timeout"}),
    [](const ::testing::TestParamInfo<MeansCase>& info) { return std::string(info.param.name); });

} // namespace

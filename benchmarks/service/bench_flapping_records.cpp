// Flapping records for a minute: one instance announced with two hosts in
// turn every 50 ms, 1,200 times. In the namespace harness the service runs
// in namespace B as the system's service on B's bus, on its own mDNS server
// (B has no daemon), and browses the type for a client of the benchmark's
// own; the peer publishes through A's daemon. Figures: the growth of the
// service's resident memory over the minute (goal: under 2 MB, flat), and
// the time from the last flap to the client reading the last host (goal:
// at most 5 s). The tests run a few seconds of it. On a loaded machine the
// peer's own daemon can take its updates for a rival's and give the name up,
// after which nothing more is announced: the minute then starts again under
// a new name, and says so. Needs root for the namespaces; where they are
// refused it says so and skips.

#include "benchmarks/bench_goals.h"
#include "benchmarks/bench_home.h"
#include "tests/netns/netns_pair.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using qrntest::netns::CNetnsPair;
using namespace std::chrono_literals;

constexpr int kFlaps = 1200;
constexpr int kPeriodMs = 50;
constexpr double kGrowthGoalMb = 2.0;
constexpr double kSettleGoalSeconds = 5.0;
const QString kType = QStringLiteral("_quarn-0E._udp");
const QStringList kNames{QStringLiteral("flapping"), QStringLiteral("flapping-2"), QStringLiteral("flapping-3"),
                         QStringLiteral("flapping-4")};
const QString kBusName = QStringLiteral("org.quarn.Discovery2");
// The last flap's host, flap-a (the flaps start with it and their count is odd).
const QString kLastHost = QStringLiteral("192.0.2.21");

long RssKilobytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+) kB")).match(QString::fromUtf8(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLong() : -1;
}

// The device's object, as the service names it; empty while it has none.
QString DevicePath(QDBusConnection& bus, const QString& name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(kBusName, QStringLiteral("/org/quarn/Discovery2"), kBusName,
                                                      QStringLiteral("GetDevice"));
    get << kType << name;
    const QDBusMessage reply = bus.call(get, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
               ? reply.arguments().front().value<QDBusObjectPath>().path()
               : QString();
}

QString Host(QDBusConnection& bus, const QString& name)
{
    const QString path = DevicePath(bus, name);
    if (path.isEmpty())
        return {};
    QDBusMessage get = QDBusMessage::createMethodCall(
        kBusName, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.quarn.Discovery2.Device") << QStringLiteral("Host");
    const QDBusMessage reply = bus.call(get, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
               ? reply.arguments().front().value<QDBusVariant>().variant().toString()
               : QString();
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound)
{
    const Clock::time_point end = Clock::now() + bound;
    while (!condition()) {
        if (Clock::now() >= end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

int Fail(const char* what, const QString& detail)
{
    std::printf("bench_flapping_records: %s %s\n", what, qPrintable(detail));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    QCoreApplication application(argc, argv);
    const QString refused = qrntest::netns::NamespacesRefused();
    if (!refused.isEmpty()) {
        std::printf("bench_flapping_records: skipped, network namespaces are refused here: %s\n", qPrintable(refused));
        return 0;
    }
    CNetnsPair pair;
    if (!pair.Error().isEmpty() || !pair.StartAvahi(CNetnsPair::A))
        return Fail("the harness did not come up:", pair.Error());
    const QString errors = QDir(pair.Folder()).filePath(QStringLiteral("service.stderr"));
    const QStringList arguments{QStringLiteral("--system"),
                                QStringLiteral("--allow-interfaces=") + pair.Interface(CNetnsPair::B)};
    auto service = pair.Start(CNetnsPair::B, QStringLiteral(QRN_DISCOVERY_PROGRAM), arguments, {},
                              QProcess::SeparateChannels, errors);
    std::unique_ptr<QProcess> peer;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(pair.BusAddress(CNetnsPair::B), QStringLiteral("bench"));
        if (!WaitUntil([&] { return bus.interface()->isServiceRegistered(kBusName).value(); }, 20s))
            return Fail("the service did not come up", QString());
        // The browse lasts while the connection does.
        const QDBusMessage browse = bus.call(
            QDBusMessage::createMethodCall(kBusName, QStringLiteral("/org/quarn/Discovery2"), kBusName,
                                           QStringLiteral("AddServiceType"))
                << kType,
            QDBus::Block, 5000);
        if (browse.type() != QDBusMessage::ReplyMessage)
            return Fail("no browse:", browse.errorMessage());
        QString name;
        QString seen;
        long before = RssKilobytes(service->processId());
        long peak = before;
        Clock::time_point start = Clock::now();
        Clock::time_point ended = start;
        bool givenUp = false;
        for (const QString& candidate : kNames) {
            name = candidate;
            if (peer)
                qrntest::netns::Stop(*peer);
            peer = pair.Start(CNetnsPair::A, QStringLiteral(QRN_TEST_PUBLISHER),
                              {kType, QStringLiteral("6005"), name, QStringLiteral("--host"), QStringLiteral("flap-a"),
                               kLastHost, QStringLiteral("--host"), QStringLiteral("flap-b"),
                               QStringLiteral("192.0.2.22")},
                              {}, QProcess::MergedChannels);
            if (!WaitUntil([&] { return !Host(bus, name).isEmpty(); }, 20s))
                return Fail("the device was not resolved", QString());
            if (name == kNames.front())
                benchgoals::PrintLoad();
            seen.clear();
            const QString collision = QStringLiteral("failed ") + name + QStringLiteral(" Local name collision");
            const auto flappedOrGivenUp = [&](const QString& line) {
                return line.contains(QStringLiteral("flapped")) || line.contains(collision);
            };
            // Warmed up by a few seconds of flaps first.
            peer->write("flap flap-a flap-b 50 41\n");
            QString line = qrntest::netns::WaitForLine(*peer, seen, flappedOrGivenUp, 20s);
            if (line.isEmpty())
                return Fail("the warm-up flaps did not end:", seen);
            if (!line.contains(collision)) {
                before = RssKilobytes(service->processId());
                peak = before;
                peer->write(QStringLiteral("flap flap-a flap-b %1 %2\n").arg(kPeriodMs).arg(kFlaps + 1).toUtf8());
                start = Clock::now();
                line.clear();
                while (line.isEmpty() && Clock::now() - start < 120s) {
                    line = qrntest::netns::WaitForLine(*peer, seen, flappedOrGivenUp, 1s);
                    peak = std::max(peak, RssKilobytes(service->processId()));
                }
                if (line.isEmpty())
                    return Fail("the flaps did not end:", seen.right(2000));
                ended = Clock::now();
            }
            if (!line.contains(collision))
                break;
            // After it the peer announces nothing more: the figure would be its own.
            std::printf("the peer's daemon gave the name %s up (\"Local name collision\") during the flaps%s\n",
                        qPrintable(name), name == kNames.back() ? "" : "; the minute again under a new name");
            // The other benchmarks still run: the figure is missed, for this reason.
            givenUp = name == kNames.back();
        }
        if (givenUp)
            std::printf("bench_flapping_records: the peer's daemon gave every name up; its last host was never "
                        "announced\n");
        const bool settled = !givenUp && WaitUntil([&] { return Host(bus, name) == kLastHost; }, 30s);
        const double settle = settled ? std::chrono::duration<double>(Clock::now() - ended).count() : 1e9;
        const long after = RssKilobytes(service->processId());
        std::printf("%d flaps every %d ms in %.1f s: service memory %ld kB before, %ld kB after, peak %ld kB; "
                    "the last host listed %s\n",
                    kFlaps, kPeriodMs, std::chrono::duration<double>(ended - start).count(), before, after, peak,
                    settled ? qPrintable(QStringLiteral("after %1 s").arg(settle, 0, 'f', 2)) : "never (30 s)");
        benchgoals::PrintGoal("growth of the service's memory over the flaps (MB)",
                              double(std::max(after, peak) - before) / 1024.0, kGrowthGoalMb);
        benchgoals::PrintGoal("time from the last flap to the last host listed (s)", std::min(settle, 999.0),
                              kSettleGoalSeconds);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("bench"));
    qrntest::netns::Stop(*peer);
    qrntest::netns::Stop(*service);
    return 0;
}

// A 31 MB call of 4,096 arrays of 1,900 numbers each to ListDevices, which
// takes nothing, on a bus of the benchmark's own with the service program as
// the system's service: the time from the call's send to its answer, the
// service's refusal, beside the daemon's own refusal of the same call (what
// the hop to the daemon costs, its copying and checking of the call). The
// two are timed side by side, one of each a round, taking turns at going
// first, so that the machine's load weighs on both alike; the goal, at most
// 100 ms, is for the service's share once the bus delivers the call, the
// median over the rounds of the service's answer less the daemon's refusal
// of that round, printed as it is, below zero too, with the spread of the
// differences: a median inside that spread cannot be told from nothing.
// Also the service's resident memory before and after the calls. The call
// is made with the bus library's fixed arrays, so the figure is not the
// client's. Under AddressSanitizer the bus library's reading of the call is
// the figure: it grows its buffer at each read, which the sanitizer's
// allocator copies whole each time.

#include "benchmarks/bench_goals.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <systemd/sd-bus.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr double kAnswerGoalMs = 100.0;
constexpr double kGrowthGoalMb = 8.0;
constexpr int kArrays = 4096;
constexpr int kItems = 1900;
constexpr int kRounds = 12;

long ResidentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+) kB")).match(QString::fromUtf8(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLong() : -1;
}

int Fail(const char* what)
{
    std::printf("bench_bus_nested_call: %s\n", what);
    return 1;
}

// The answer's time in ms, or -1 when the call could not be made or was
// answered otherwise than refused.
// To the daemon itself (`toDaemon`), GetId with the same arguments: the
// daemon's own refusal, which its copying of the call costs too.
double TimedCall(sd_bus* bus, const std::vector<std::uint32_t>& items, bool nested, bool toDaemon = false)
{
    sd_bus_message* call = nullptr;
    const int made = toDaemon ? sd_bus_message_new_method_call(bus, &call, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                               "org.freedesktop.DBus", "GetId")
                              : sd_bus_message_new_method_call(bus, &call, "org.quarn.Discovery2", "/org/quarn/Discovery2",
                                                               "org.quarn.Discovery2", "ListDevices");
    if (made < 0)
        return -1;
    bool appended = true;
    if (nested) {
        appended = sd_bus_message_open_container(call, 'a', "au") >= 0;
        for (int i = 0; appended && i < kArrays; ++i)
            appended = sd_bus_message_append_array(call, 'u', items.data(), items.size() * sizeof(std::uint32_t)) >= 0;
        appended = appended && sd_bus_message_close_container(call) >= 0;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const auto start = std::chrono::steady_clock::now();
    const int result = appended ? sd_bus_call(bus, call, 30000000, &error, &reply) : -1;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const bool refused = result < 0 && (toDaemon || sd_bus_error_has_name(&error, "org.quarn.Discovery2.Error.InvalidArgs"));
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    return (nested ? refused : result >= 0) ? ms : -1;
}

double Quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    const auto low = static_cast<std::size_t>(at);
    const std::size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (at - static_cast<double>(low));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    const QString socket = folder.filePath(QStringLiteral("bus"));
    QFile config(folder.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly))
        return Fail("no bus configuration");
    config.write(QStringLiteral("<busconfig><type>session</type><listen>unix:path=%1</listen><auth>EXTERNAL</auth>"
                                "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                "<allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                                "</policy></busconfig>\n")
                     .arg(socket)
                     .toUtf8());
    config.close();
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"), {"--config-file=" + config.fileName(), "--nofork", "--print-address=1"});
    if (!daemon.waitForReadyRead(20000))
        return Fail("the bus daemon did not start");
    const QString address = QStringLiteral("unix:path=") + socket;
    QProcess service;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    environment.insert(QStringLiteral("TMPDIR"), folder.path());
    service.setProcessEnvironment(environment);
    service.setStandardErrorFile(folder.filePath(QStringLiteral("service.stderr")));
    service.start(QStringLiteral(QRN_DISCOVERY_PROGRAM), {"--system", "--allow-interfaces=lo"});
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0 || sd_bus_set_address(bus, address.toUtf8().constData()) < 0 ||
        sd_bus_set_bus_client(bus, 1) < 0 || sd_bus_start(bus) < 0)
        return Fail("no connection to the bus");
    // The service is up once it answers; its engine then runs.
    const std::vector<std::uint32_t> items(kItems, 7u);
    bool up = false;
    for (int i = 0; i < 200 && !up; ++i) {
        up = TimedCall(bus, items, false) >= 0;
        if (!up)
            std::this_thread::sleep_for(100ms);
    }
    if (!up) {
        QFile errors(folder.filePath(QStringLiteral("service.stderr")));
        errors.open(QIODevice::ReadOnly);
        std::printf("%s\n", errors.readAll().right(2000).constData());
        return Fail("the service did not come up");
    }
    const long before = ResidentKb(service.processId());
    std::vector<double> answers;
    std::vector<double> byDaemon;
    std::vector<double> differences;
    for (int round = 0; round < kRounds; ++round) {
        double answer = 0;
        double daemonOwn = 0;
        for (const bool daemonsTurn : {round % 2 == 1, round % 2 == 0}) {
            if (daemonsTurn)
                daemonOwn = TimedCall(bus, items, true, true);
            else
                answer = TimedCall(bus, items, true);
        }
        if (answer < 0)
            return Fail("a nested call was not refused");
        if (daemonOwn < 0)
            return Fail("the bus daemon did not refuse the call");
        answers.push_back(answer);
        byDaemon.push_back(daemonOwn);
        differences.push_back(answer - daemonOwn);
    }
    const double plain = TimedCall(bus, items, false);
    const long after = ResidentKb(service.processId());
    std::printf("%d rounds of a nested call of %d x %d numbers to the service and to the bus daemon, taking turns "
                "at going first; ListDevices after %.1f ms; service memory %ld kB before, %ld kB after\n",
                kRounds, kArrays, kItems, plain, before, after);
    const auto spread = [](const char* what, const std::vector<double>& times) {
        std::printf("  %s: median %.1f ms, quartiles %.1f to %.1f, %.1f to %.1f in all\n", what, Quantile(times, 0.5),
                    Quantile(times, 0.25), Quantile(times, 0.75), *std::min_element(times.begin(), times.end()),
                    *std::max_element(times.begin(), times.end()));
    };
    spread("the service's answers", answers);
    spread("the daemon's own refusals", byDaemon);
    spread("each round's answer less its refusal", differences);
    // The goal is for the service once the bus delivers the call: the
    // answer less the daemon's own hop, round by round.
    const double share = Quantile(differences, 0.5);
    const double low = Quantile(differences, 0.25);
    const double high = Quantile(differences, 0.75);
    if (low <= 0 && high >= 0)
        std::printf("  the difference is inside the noise: its quartiles, %.1f to %.1f ms, take in 0\n", low, high);
    benchgoals::PrintGoal("the service's share of the answer to a nested 31 MB call, after the daemon's hop (ms)",
                          share, kAnswerGoalMs);
    benchgoals::PrintGoal("growth of the service's memory over the calls (MB)", double(after - before) / 1024.0,
                          kGrowthGoalMb);
    sd_bus_flush_close_unref(bus);
    service.terminate();
    service.waitForFinished(10000);
    daemon.terminate();
    daemon.waitForFinished(10000);
    return 0;
}

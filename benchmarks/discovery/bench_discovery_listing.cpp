// How long a fresh device takes from its announcement to a whole record in a
// Connected Devices window's cache. In the namespace harness the service runs
// in namespace B, in session mode on B's bus over B's mDNS daemon, and a cache
// holds the logger's type; in namespace A a peer publishes a fresh name with
// its serial number. Each run times from the start of the publish to the
// record showing in the cache with its TXT properties and its address text.
// The goal is a median of at most 1.2 s over 10 names: about 0.84 s go from
// the peer's commit to a resolve (mostly the peer's own probing), which
// leaves about 0.35 s for the service, the bus and the cache. Needs root for
// the namespaces; where they are refused it says so and skips.

#include "benchmarks/bench_goals.h"
#include "benchmarks/bench_home.h"
#include "discovery/library_discovery_cache.h"
#include "tests/discovery/netns_service.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kRuns = 10;
constexpr double kGoalSeconds = 1.2;
const char kType[] = "_quarn-0E._udp";

enum class Listed { No, WithoutAddress, Whole };

Listed Find(CLibraryDiscoveryCache& cache, const std::string& name, const std::string& serial)
{
    std::vector<CEthernetDevice> devices;
    cache.GetDevices(devices);
    for (const CEthernetDevice& device : devices) {
        if (device.GetName() != name || !device.HasProperties() || device.GetSerialNumberText() != serial)
            continue;
        return device.GetAddressText(false).empty() ? Listed::WithoutAddress : Listed::Whole;
    }
    return Listed::No;
}

// Seconds from the publish to the whole record, or NaN when it did not come.
double TimeOneName(discoverytest::CServiceInNamespaceB& service, CLibraryDiscoveryCache& cache, int run)
{
    const std::string serial = std::to_string(9000 + run);
    const std::string name = "0E:" + serial;
    const Clock::time_point start = Clock::now();
    QProcess& peer = service.Publish(QString::fromStdString(name), QString::fromLatin1(kType), 5000 + run,
                                     {QStringLiteral("ser=") + QString::fromStdString(serial)});
    double seconds = std::numeric_limits<double>::quiet_NaN();
    Clock::time_point asked{};
    while (Clock::now() - start < 10s) {
        const Listed listed = Find(cache, name, serial);
        if (listed == Listed::Whole) {
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            break;
        }
        // As the window does at its ticks.
        if (listed == Listed::WithoutAddress && Clock::now() - asked >= 200ms) {
            cache.RequestResolve(serial);
            asked = Clock::now();
        }
        std::this_thread::sleep_for(1ms);
    }
    service.Withdraw(peer);
    // The next run starts without it.
    const Clock::time_point withdrawn = Clock::now();
    while (Find(cache, name, serial) != Listed::No && Clock::now() - withdrawn < 5s)
        std::this_thread::sleep_for(5ms);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    QCoreApplication application(argc, argv);
    const QString refused = qrntest::netns::NamespacesRefused();
    if (!refused.isEmpty()) {
        std::printf("bench_discovery_listing: skipped, network namespaces are refused here: %s\n",
                    qPrintable(refused));
        return 0;
    }
    {
        discoverytest::CServiceInNamespaceB service(QStringLiteral(QRN_DISCOVERY_PROGRAM));
        if (!service.Error().isEmpty()) {
            std::printf("bench_discovery_listing: the harness did not come up: %s\n", qPrintable(service.Error()));
            return 1;
        }
        CLibraryDiscoveryCache cache;
        cache.AddServiceType(kType);
        benchgoals::PrintLoad();
        std::vector<double> times;
        for (int run = 0; run < kRuns; ++run) {
            const double seconds = TimeOneName(service, cache, run);
            if (std::isnan(seconds))
                std::printf("  name %d: not listed whole within 10 s\n", run + 1);
            else
                std::printf("  name %d: %.3f s\n", run + 1, seconds);
            // A name never listed counts as the slowest.
            times.push_back(std::isnan(seconds) ? std::numeric_limits<double>::infinity() : seconds);
        }
        std::sort(times.begin(), times.end());
        const double median = (times[kRuns / 2 - 1] + times[kRuns / 2]) / 2;
        std::printf("publish to a whole record in the cache over %d fresh names: median %.3f s, min %.3f s, "
                    "max %.3f s\n",
                    kRuns, median, times.front(), times.back());
        benchgoals::PrintGoal("median time from a publish to the listed record (s)", median, kGoalSeconds);
    }
    return 0;
}

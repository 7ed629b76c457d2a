/*
 * Plugs the library's manager and cache into the process-wide discovery hooks.
 * InstallNetworkDiscovery stores the two reporters before it hands over the factories MakeManager
 * and MakeCache, which pass SayUnreachable, and for the manager SayBridgeRefused, to what they
 * make. The manager and the caches thus share one flag for the unreachable text.
 */
#include "discovery/network_discovery.h"

#include "comms/ip_discovery.h"
#include "discovery/library_discovery_cache.h"
#include "discovery/library_discovery_manager.h"

#include <QCoreApplication>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<void (*)()> g_unreachable{nullptr};
std::atomic<bool> g_said{false};
std::atomic<void (*)()> g_bridgeRefused{nullptr};
std::atomic<bool> g_bridgeSaid{false};

void SayUnreachable()
{
    // The exchange lets one caller through even when two threads arrive together. The flag is not
    // reset, so installing another reporter does not bring the text again.
    if (g_said.exchange(true))
        return;
    if (void (*report)() = g_unreachable.load())
        report();
    else
        std::fprintf(stderr, "kvrmanager: %s\n", kDiscoveryUnreachableText);
}

void SayBridgeRefused()
{
    if (g_bridgeSaid.exchange(true))
        return;
    if (void (*report)() = g_bridgeRefused.load())
        report();
    else
        std::fprintf(stderr, "kvrmanager: %s\n", kBridgeRefusedText);
}

std::unique_ptr<CIpDeviceDiscoveryManager> MakeManager()
{
    auto manager = std::make_unique<CLibraryDiscoveryManager>(DiscoveryClientMaker(), CLibraryDiscoveryManager::Sleeper(),
                                                              CLibraryDiscoveryManager::DefaultApplicationTitle(),
                                                              &SayUnreachable, &SayBridgeRefused);
    // The client's bus connections must end before the application object.
    // Added once the bus layer is up, so that this runs before its own end.
    static std::atomic<bool> routineAdded{false};
    // Without an application object the flag stays clear, so a later manager can still add the
    // routine, once.
    if (QCoreApplication::instance() && !routineAdded.exchange(true))
        qAddPostRoutine(&ReleaseIpDeviceDiscoveryManager);
    return manager;
}

std::unique_ptr<CIpDeviceDiscoveryCache> MakeCache()
{
    CLibraryDiscoveryCache::Options options;
    options.unreachable = &SayUnreachable;
    return std::make_unique<CLibraryDiscoveryCache>(options);
}

} // namespace

void InstallNetworkDiscovery(void (*unreachable)(), void (*bridgeRefused)())
{
    g_unreachable.store(unreachable);
    g_bridgeRefused.store(bridgeRefused);
    SetIpDeviceDiscoveryProvider(&MakeManager);
    SetIpDeviceDiscoveryCacheFactory(&MakeCache);
}

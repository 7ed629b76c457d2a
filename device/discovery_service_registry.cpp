#include "device/discovery_service_registry.h"

#include "platform/exception.h"

namespace {

DiscoveryServiceRegistryProvider g_provider = nullptr;

} // namespace

DiscoveryServiceRegistryProvider SetDiscoveryServiceRegistryProvider(DiscoveryServiceRegistryProvider provider)
{
    DiscoveryServiceRegistryProvider previous = g_provider;
    g_provider = provider;
    return previous;
}

IDiscoveryServiceRegistry& GetDiscoveryServiceRegistry()
{
    if (!g_provider)
        throw Exception("Network discovery of devices is not available yet.");
    return g_provider();
}

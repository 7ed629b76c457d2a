#include "device/discovery_service_registry.h"

#include "foundation/missing_wiring.h"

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
        throw EMissingWiring("SetDiscoveryServiceRegistryProvider");
    return g_provider();
}

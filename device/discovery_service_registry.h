#pragma once

#include <string>

// What device kinds need of the network discovery: registering the DNS-SD
// service types to watch. The discovery client implements it and installs a
// provider of its process-wide manager.
class IDiscoveryServiceRegistry {
public:
    // Registers one more service type; the manager removes it again when it
    // is destroyed.
    virtual void AddServiceType(const std::string& serviceType) = 0;

protected:
    ~IDiscoveryServiceRegistry() = default;
};

// Returns the process-wide manager, creating it on first use; may raise
// whatever creating it raises.
using DiscoveryServiceRegistryProvider = IDiscoveryServiceRegistry& (*)();

// Installs the provider (null removes it); returns the previous one.
DiscoveryServiceRegistryProvider SetDiscoveryServiceRegistryProvider(DiscoveryServiceRegistryProvider provider);

// The manager of the installed provider; raises EMissingWiring while none is
// installed (the program installs it at start-up).
IDiscoveryServiceRegistry& GetDiscoveryServiceRegistry();

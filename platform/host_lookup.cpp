#include "platform/host_lookup.h"

#include "platform/ip_address_text.h"

#include <netdb.h>
#include <netinet/in.h>

bool LookUpIpV4Host(const std::string& name, std::string& addressText, std::string& hostName)
{
    addrinfo hints {};
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    bool resolved = false;
    for (addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET)
            continue;
        const auto& address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr;
        addressText = IpV4AddressText(reinterpret_cast<const std::uint8_t*>(&address));
        hostName = found->ai_canonname ? found->ai_canonname : name;
        resolved = true;
        break;
    }
    freeaddrinfo(found);
    return resolved;
}

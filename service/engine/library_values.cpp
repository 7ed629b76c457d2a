#include "service/engine/library_values.h"

#include <avahi-common/alternative.h>
#include <avahi-common/malloc.h>

#include <cstring>

namespace qrn::mdns {

Address FromLibraryAddress(const AvahiAddress& address)
{
    Address converted;
    if (address.proto == AVAHI_PROTO_INET6) {
        converted.protocol = kProtocolIPv6;
        std::memcpy(converted.bytes.data(), address.data.ipv6.address, 16);
    } else {
        converted.protocol = kProtocolIPv4;
        std::memcpy(converted.bytes.data(), &address.data.ipv4.address, 4);
    }
    return converted;
}

std::vector<std::string> ItemsOf(const AvahiStringList* list)
{
    std::vector<std::string> items;
    for (const AvahiStringList* item = list; item; item = item->next)
        items.emplace_back(reinterpret_cast<const char*>(item->text), item->size);
    return items;
}

AvahiStringList* StringListOf(const std::vector<std::string>& items)
{
    AvahiStringList* list = nullptr;
    for (const std::string& item : items)
        list = avahi_string_list_add_arbitrary(list, reinterpret_cast<const std::uint8_t*>(item.data()), item.size());
    return avahi_string_list_reverse(list);
}

std::string AlternativeServiceName(const std::string& name)
{
    char* alternative = avahi_alternative_service_name(name.c_str());
    if (!alternative)
        return name + " #2";
    std::string result = alternative;
    avahi_free(alternative);
    return result;
}

} // namespace qrn::mdns

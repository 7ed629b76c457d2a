/*
 * Converts addresses and string lists between the avahi types and the engine's, and looks up by
 * library the one function whose name two avahi libraries share. FreeClientEntryGroup calls what
 * SymbolOf finds; ServerLibraryResolvesItsOwnNames only compares its address with the one the
 * program resolves.
 */
#include "service/engine/library_values.h"

#include <avahi-common/alternative.h>
#include <avahi-common/malloc.h>

#include <cstring>
#include <dlfcn.h>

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
    // The stored size sets the length, so a zero byte inside an item is kept.
    for (const AvahiStringList* item = list; item; item = item->next)
        items.emplace_back(reinterpret_cast<const char*>(item->text), item->size);
    return items;
}

// Each item added goes in front, and the library writes a list from its
// back: the items reach the wire in the order given.
CTxtList::CTxtList(const std::vector<std::string>& items)
{
    for (const std::string& item : items)
        m_list = avahi_string_list_add_arbitrary(m_list, reinterpret_cast<const std::uint8_t*>(item.data()),
                                                 item.size());
}

CTxtList::~CTxtList()
{
    avahi_string_list_free(m_list);
}

namespace {

void* SymbolOf(const char* library, const char* name)
{
    // RTLD_NOLOAD finds only a library the process has loaded already. The reference taken here is
    // dropped below; the symbol holds as long as the library stays loaded.
    void* handle = ::dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return nullptr;
    void* symbol = ::dlsym(handle, name);
    ::dlclose(handle);
    return symbol;
}

} // namespace

int FreeClientEntryGroup(AvahiEntryGroup* group)
{
    using Free = int (*)(AvahiEntryGroup*);
    // Looked up once, on the first call; a failed lookup is remembered too.
    static const auto free = reinterpret_cast<Free>(SymbolOf("libavahi-client.so.3", "avahi_entry_group_free"));
    return free ? free(group) : -1;
}

bool ServerLibraryResolvesItsOwnNames()
{
    void* own = SymbolOf("libavahi-core.so.7", "avahi_entry_group_free");
    return own && ::dlsym(RTLD_DEFAULT, "avahi_entry_group_free") == own;
}

std::string AlternativeServiceName(const std::string& name)
{
    char* alternative = avahi_alternative_service_name(name.c_str());
    if (!alternative)
        return name + " #2";
    std::string result = alternative;
    // The library allocated this string, so its own avahi_free releases it, after the copy.
    avahi_free(alternative);
    return result;
}

} // namespace qrn::mdns

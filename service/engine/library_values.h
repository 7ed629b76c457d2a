#pragma once

#include "service/engine/mdns_backend.h"

#include <avahi-client/publish.h>
#include <avahi-common/address.h>
#include <avahi-common/strlst.h>

#include <string>
#include <vector>

// Between the mDNS library's values and the engine's.
namespace qrn::mdns {

Address FromLibraryAddress(const AvahiAddress& address);
// The items of a string list in the list's own order.
std::vector<std::string> ItemsOf(const AvahiStringList* list);

// A string list made from items in record order, freed with the object.
class CTxtList {
public:
    explicit CTxtList(const std::vector<std::string>& items);
    ~CTxtList();
    CTxtList(const CTxtList&) = delete;
    CTxtList& operator=(const CTxtList&) = delete;
    AvahiStringList* Get() const { return m_list; }

private:
    AvahiStringList* m_list = nullptr;
};

// The daemon's client library and the server library both export a function
// avahi_entry_group_free, of different meaning; the server library's own
// calls must reach its own, so it comes first in the program's link order,
// and the client's entry groups are freed through the client library's
// function, found in that library itself.
int FreeClientEntryGroup(AvahiEntryGroup* group);
// False when the program resolves the shared name to the client library's
// function, which the server library would then call by mistake.
bool ServerLibraryResolvesItsOwnNames();

} // namespace qrn::mdns

#pragma once

#include "service/engine/mdns_backend.h"

#include <avahi-common/address.h>
#include <avahi-common/strlst.h>

#include <string>
#include <vector>

// Between the mDNS library's values and the engine's.
namespace qrn::mdns {

Address FromLibraryAddress(const AvahiAddress& address);
// The items of a string list in the list's own order.
std::vector<std::string> ItemsOf(const AvahiStringList* list);
AvahiStringList* StringListOf(const std::vector<std::string>& items);

} // namespace qrn::mdns

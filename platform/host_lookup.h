#pragma once

#include <string>

// Looks a host name up through the system's resolver. On success the
// address text is the first IPv4 address found, dotted, and the host name
// the resolver's canonical name (the name asked when it gives none); false,
// changing neither, when the name has no IPv4 address.
bool LookUpIpV4Host(const std::string& name, std::string& addressText, std::string& hostName);

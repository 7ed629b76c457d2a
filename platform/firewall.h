#pragma once

#include <string>
#include <utility>
#include <vector>

// The firewall's current profile, in place of the Windows firewall's. This
// platform's firewall is the administrator's to set up (the README says what
// it must let through), so the profile here is always on and authorising a
// program records it, once per path, and opens nothing.
namespace firewall {

struct CAuthorizedApplication {
    std::wstring path;
    std::wstring name;
    bool enabled = true;
};

// False when the profile cannot be had; never here.
bool OpenCurrentProfile();
bool IsFirewallEnabled();
// The entry of that path, if any.
bool FindAuthorizedApplication(const std::wstring& path, CAuthorizedApplication& entry);
// Records the entry (once per path) with one debug line; false when it
// cannot be added.
bool AddAuthorizedApplication(const std::wstring& path, const std::wstring& name);
// The entries recorded, in order.
std::vector<CAuthorizedApplication> AuthorizedApplications();
// Forgets every entry (for tests).
void ClearAuthorizedApplications();

} // namespace firewall

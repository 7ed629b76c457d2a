#include "platform/firewall.h"

#include <QLoggingCategory>
#include <QString>

#include <algorithm>
#include <mutex>

Q_LOGGING_CATEGORY(lcFirewall, "kvr.firewall", QtInfoMsg)

namespace firewall {

namespace {

std::mutex g_lock;
std::vector<CAuthorizedApplication> g_entries;

} // namespace

bool OpenCurrentProfile()
{
    return true;
}

bool IsFirewallEnabled()
{
    return true;
}

bool FindAuthorizedApplication(const std::wstring& path, CAuthorizedApplication& entry)
{
    std::lock_guard<std::mutex> lock(g_lock);
    const auto found = std::find_if(g_entries.begin(), g_entries.end(),
                                    [&](const CAuthorizedApplication& e) { return e.path == path; });
    if (found == g_entries.end())
        return false;
    entry = *found;
    return true;
}

bool AddAuthorizedApplication(const std::wstring& path, const std::wstring& name)
{
    std::lock_guard<std::mutex> lock(g_lock);
    const bool known = std::any_of(g_entries.begin(), g_entries.end(),
                                   [&](const CAuthorizedApplication& e) { return e.path == path; });
    if (!known) {
        g_entries.push_back({path, name, true});
        qCDebug(lcFirewall, "Firewall: would authorise %s (%s)", qUtf8Printable(QString::fromStdWString(name)),
                qUtf8Printable(QString::fromStdWString(path)));
    }
    return true;
}

std::vector<CAuthorizedApplication> AuthorizedApplications()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_entries;
}

void ClearAuthorizedApplications()
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_entries.clear();
}

} // namespace firewall

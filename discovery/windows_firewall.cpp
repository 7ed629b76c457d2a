#include "discovery/windows_firewall.h"

#include "platform/ansi_text.h"
#include "platform/file_status.h"
#include "platform/firewall.h"

#include <QString>

namespace {

const char* const kErrorTexts[] = {
    "Already initialized or doesn't call Initialize()",
    "Can't create an instance of the firewall settings manager",
    "Can't get local firewall policy",
    "Can't get the firewall profile",
    "Can't get the firewall enable information",
    "Can't set the firewall enable option",
    "Invalid Arguments",
    "Failed to get authorized application list",
    "Failed to get the application is enabled or not",
    "Failed to create an instance of an authorized application",
    "Failed to alloc a memory for BSTR",
    "Failed to put Process Image File Name to Authorized Application",
    "Failed to put a registered name",
    "Failed to add to the Firewall collection",
    "Failed to remove from the Firewall collection",
    "Failed to retrieve the globally open ports",
    "Can't get the firewall port enable information",
    "Can't set the firewall port enable option",
    "Failed to create an instance of an authorized port",
    "Failed to set port number",
    "Failed to set IP Protocol",
    "Failed to get or put the exception not allowed",
    "Failed to get or put the notification disabled",
    "Failed to get or put the UnicastResponses To MulticastBroadcast Disabled Property",
};

constexpr int kNoProfile = 1;
constexpr int kNoProfileOpened = 4;
constexpr int kInvalidArguments = 7;
constexpr int kNotAdded = 14;

} // namespace

CWindowsFirewallConfigurationException::CWindowsFirewallConfigurationException(int code)
    : m_code(code), m_text(GetErrorText(code))
{
}

const char* CWindowsFirewallConfigurationException::GetErrorText(int code)
{
    if (code < 1 || code > static_cast<int>(std::size(kErrorTexts)))
        return "";
    return kErrorTexts[code - 1];
}

CWindowsFirewall::CWindowsFirewall() : m_com(COINIT_APARTMENTTHREADED)
{
    try {
        if (!firewall::OpenCurrentProfile())
            throw CWindowsFirewallConfigurationException(kNoProfileOpened);
        m_profile = true;
    } catch (const CWindowsFirewallConfigurationException&) {
        m_profile = false;
    }
}

CWindowsFirewall::~CWindowsFirewall() = default;

bool CWindowsFirewall::IsFirewallOn()
{
    if (!m_profile)
        throw CWindowsFirewallConfigurationException(kNoProfile);
    return firewall::IsFirewallEnabled();
}

void CWindowsFirewall::AddApplication(const std::wstring& path, const std::wstring& name)
{
    if (!m_profile)
        throw CWindowsFirewallConfigurationException(kNoProfile);
    const std::string file = UnicodeToAnsi(QString::fromStdWString(path));
    if (path.empty() || GetPathKind(file) == PathKind::Missing || name.empty())
        throw CWindowsFirewallConfigurationException(kInvalidArguments);
    if (IsApplicationEnabled(path))
        return;
    if (!firewall::AddAuthorizedApplication(path, name))
        throw CWindowsFirewallConfigurationException(kNotAdded);
}

bool CWindowsFirewall::IsApplicationEnabled(const std::wstring& path)
{
    if (!m_profile)
        throw CWindowsFirewallConfigurationException(kNoProfile);
    if (path.empty())
        throw CWindowsFirewallConfigurationException(kInvalidArguments);
    firewall::CAuthorizedApplication entry;
    if (!firewall::FindAuthorizedApplication(path, entry))
        return false;
    return entry.enabled;
}

/*
 * Enables, in firewalld's default zone, the service named after a program's file. The constructor
 * checks firewalld and keeps just the zone's name; an empty m_zone records that a check failed,
 * and the methods that need the zone test it first and raise code 1. AddApplication uses
 * IsApplicationEnabled to skip work already done, and both get the service from ServiceName. Their
 * calls share the bus object's one wait budget, so slow early answers leave less time for later
 * ones.
 */
#include "discovery/firewall/windows_firewall.h"

#include "discovery/bus_addresses.h"
#include "discovery/firewall/firewalld_bus.h"
#include "platform/ansi_text.h"
#include "platform/file_status.h"
#include "platform/paths.h"

#include <iterator>

namespace {

// Position is meaning: code n has the text at index n - 1, so an entry added or removed in the
// middle shifts the later codes away from the constants below.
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
constexpr int kNoManager = 2;
constexpr int kNoPolicy = 3;
constexpr int kNoProfileOpened = 4;
constexpr int kNoEnableInformation = 5;
constexpr int kInvalidArguments = 7;
constexpr int kNoApplicationList = 8;
constexpr int kNoEnabledState = 9;
constexpr int kNoNewEntry = 10;
constexpr int kNotAdded = 14;

} // namespace

CWindowsFirewallConfigurationException::CWindowsFirewallConfigurationException(int code)
    : m_code(code), m_text(GetErrorText(code))
{
}

const char* CWindowsFirewallConfigurationException::GetErrorText(int code)
{
    // Both bounds are needed before the index: with 24 texts, code 7 reads entry 6, "Invalid
    // Arguments", while 0 and 25 get the empty text. The result is never null, so the constructor
    // can copy it into m_text.
    if (code < 1 || code > static_cast<int>(std::size(kErrorTexts)))
        return "";
    return kErrorTexts[code - 1];
}

CWindowsFirewall::CWindowsFirewall() : CWindowsFirewall(SystemBusAddress()) {}

CWindowsFirewall::CWindowsFirewall(const QString& busAddress) : m_bus(std::make_unique<CFirewalldBus>(busAddress))
{
    // The exceptions thrown in this block go no further than the handler below. The caller learns
    // of the failure at the first call that needs the zone, as code 1 whichever step failed.
    try {
        if (!m_bus->IsPresent())
            throw CWindowsFirewallConfigurationException(kNoManager);
        // A caller without the right would be asked for a password at the
        // first call; it goes no further instead.
        if (!m_bus->MayConfigure())
            throw CWindowsFirewallConfigurationException(kNoPolicy);
        // Until firewalld has applied its settings its zones are not yet the machine's.
        if (m_bus->State().value_or(QString()) != QLatin1String("RUNNING"))
            throw CWindowsFirewallConfigurationException(kNoPolicy);
        const auto zone = m_bus->DefaultZone();
        if (!zone || zone->isEmpty())
            throw CWindowsFirewallConfigurationException(kNoProfileOpened);
        m_zone = *zone;
    } catch (const CWindowsFirewallConfigurationException&) {
        m_zone.clear();
    }
}

// Defined here, where CFirewalldBus is complete: the header only declares it, and unique_ptr needs
// the full type to delete it.
CWindowsFirewall::~CWindowsFirewall() = default;

QString CWindowsFirewall::ServiceName(const std::wstring& path)
{
    // FileNamePosition gives an offset into the narrow text, so the cut is made there and the
    // result converted back: /usr/bin/kvrmanager gives kvrmanager.
    const std::string file = UnicodeToAnsi(QString::fromStdWString(path));
    return AnsiToUnicode(file.substr(FileNamePosition(file)));
}

bool CWindowsFirewall::IsFirewallOn()
{
    if (m_zone.isEmpty())
        throw CWindowsFirewallConfigurationException(kNoProfile);
    // A zone that accepts everything is a firewall switched off for it.
    const auto target = m_bus->ZoneTarget(m_zone);
    if (!target)
        throw CWindowsFirewallConfigurationException(kNoEnableInformation);
    return *target != QLatin1String("ACCEPT");
}

void CWindowsFirewall::AddApplication(const std::wstring& path, const std::wstring& name)
{
    if (m_zone.isEmpty())
        throw CWindowsFirewallConfigurationException(kNoProfile);
    if (path.empty() || name.empty()
        || GetPathKind(UnicodeToAnsi(QString::fromStdWString(path))) == PathKind::Missing)
        throw CWindowsFirewallConfigurationException(kInvalidArguments);
    // May itself raise code 8 or 9, which passes on to the caller. False means missing from at
    // least one of the two settings, so each is queried again below.
    if (IsApplicationEnabled(path))
        return;
    const QString service = ServiceName(path);
    // The package installs the definition; without it there is nothing to enable.
    const auto services = m_bus->Services();
    if (!services || !services->contains(service))
        throw CWindowsFirewallConfigurationException(kNoNewEntry);
    // A failed query counts as not enabled, so the add is still tried and its result decides. With
    // the service on at runtime alone, only the permanent add below is made.
    if (!m_bus->QueryService(m_zone, service).value_or(false) && !m_bus->AddService(m_zone, service))
        throw CWindowsFirewallConfigurationException(kNotAdded);
    if (!m_bus->QueryPermanentService(m_zone, service).value_or(false) && !m_bus->AddPermanentService(m_zone, service))
        throw CWindowsFirewallConfigurationException(kNotAdded);
}

bool CWindowsFirewall::IsApplicationEnabled(const std::wstring& path)
{
    if (m_zone.isEmpty())
        throw CWindowsFirewallConfigurationException(kNoProfile);
    if (path.empty())
        throw CWindowsFirewallConfigurationException(kInvalidArguments);
    const QString service = ServiceName(path);
    // The unknown-service test below looks at the last failed call, so no other bus call may come
    // between.
    const auto runtime = m_bus->QueryService(m_zone, service);
    // A service without a definition is not listed.
    if (!runtime && m_bus->LastErrorIsUnknownService())
        return false;
    if (!runtime)
        throw CWindowsFirewallConfigurationException(kNoApplicationList);
    if (!*runtime)
        return false;
    // A service enabled at runtime alone is lost when firewalld reloads, so it does not count as
    // enabled.
    const auto permanent = m_bus->QueryPermanentService(m_zone, service);
    if (!permanent)
        throw CWindowsFirewallConfigurationException(kNoEnabledState);
    return *permanent;
}

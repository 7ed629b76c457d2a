/*
 * Asks the firewall to admit two programs: the running one, then the discovery service located
 * through the registry. Failures are swallowed at two levels, so a problem with the second entry
 * cannot undo the first.
 */
#include "discovery/disc_win_fw_config.h"

#include "foundation/registry_keys.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "platform/paths.h"
#include "platform/registry.h"

std::string DiscoveryServiceProgramPath(const std::string& installDir, const std::string& version)
{
    // Plain joining, as the installation writes its folder.
    return installDir + "Discovery" + PathDelimiter + version + PathDelimiter + "Quarn.Discovery.exe";
}

CDiscWinFWConfig::CDiscWinFWConfig(const QString& applicationTitle)
{
    // Done before the registry is touched, so a missing service installation does not cost the
    // program its own entry.
    Authorize(AnsiToUnicode(ApplicationFileName()), applicationTitle);
    try {
        TRegistry registry;
        const QString version = FindDiscoveryVersionKey(registry);
        const QString installDir = registry.ReadString(QStringLiteral("InstallDir"));
        const std::string path = DiscoveryServiceProgramPath(UnicodeToAnsi(installDir), UnicodeToAnsi(version));
        Authorize(AnsiToUnicode(path), QStringLiteral("Quarn Discovery Service"));
    } catch (...) {
        // No installed service, or its settings cannot be read: only the program.
    }
}

void CDiscWinFWConfig::Authorize(const QString& path, const QString& name)
{
    // The firewall's state is asked anew for each program; when it is off, no entry is added. Only
    // the two exception types below are absorbed here.
    try {
        if (!m_firewall.IsFirewallOn())
            return;
        m_firewall.AddApplication(path.toStdWString(), name.toStdWString());
    } catch (const CWindowsFirewallConfigurationException&) {
    } catch (const Exception&) {
    }
}

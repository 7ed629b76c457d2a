#include "discovery/firewall/disc_win_fw_config.h"

#include "discovery/bus_addresses.h"
#include "discovery/firewall/firewalld_bus.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

std::string DiscoveryServiceProgramPath(const std::string& programPath)
{
    const QString service = QStringLiteral(KVR_SERVICE_PROGRAM);
    if (QDir::isAbsolutePath(service))
        return PathFromNativeText(service);
    // The program is in the prefix's bin/.
    const QFileInfo program(NativePathText(programPath));
    return PathFromNativeText(QDir::cleanPath(program.dir().filePath(QStringLiteral("../") + service)));
}

CDiscWinFWConfig::CDiscWinFWConfig(const QString& applicationTitle)
    : CDiscWinFWConfig(applicationTitle, SystemBusAddress(),
                       DiscoveryServiceProgramPath(ApplicationFileName()))
{
}

CDiscWinFWConfig::CDiscWinFWConfig(const QString& applicationTitle, const QString& busAddress,
                                   const std::string& servicePath)
    : m_firewall(busAddress)
{
    Authorize(AnsiToUnicode(ApplicationFileName()), applicationTitle);
    try {
        Authorize(AnsiToUnicode(servicePath), QStringLiteral("Quarn Discovery Service"));
    } catch (...) {
        // The service's authorisation never stops the program's start.
    }
}

void CDiscWinFWConfig::Authorize(const QString& path, const QString& name)
{
    try {
        if (!m_firewall.IsFirewallOn())
            return;
        m_firewall.AddApplication(path.toStdWString(), name.toStdWString());
    } catch (const CWindowsFirewallConfigurationException&) {
    } catch (const Exception&) {
    }
}

#pragma once

#include "discovery/windows_firewall.h"

#include <QString>

// Authorises the running program, under the title, and the installed
// discovery service in the firewall. Best effort: nothing is ever reported.
class CDiscWinFWConfig {
public:
    explicit CDiscWinFWConfig(const QString& applicationTitle);

    // Never raises a firewall or program error.
    void Authorize(const QString& path, const QString& name);

private:
    CWindowsFirewall m_firewall;
};

// Where the discovery service's program of that installation folder and
// version lies; the folder must end in a path delimiter.
std::string DiscoveryServiceProgramPath(const std::string& installDir, const std::string& version);

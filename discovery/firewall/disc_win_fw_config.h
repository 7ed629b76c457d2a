#pragma once

#include "discovery/firewall/windows_firewall.h"

#include <QString>

#include <string>

// Authorises the running program, under the title, and the installed
// discovery service in the firewall. Best effort: nothing is ever reported.
class CDiscWinFWConfig {
public:
    // On the system bus, for the service installed beside the program.
    explicit CDiscWinFWConfig(const QString& applicationTitle);
    CDiscWinFWConfig(const QString& applicationTitle, const QString& busAddress, const std::string& servicePath);

    // Never raises a firewall or program error.
    void Authorize(const QString& path, const QString& name);

private:
    CWindowsFirewall m_firewall;
};

// Where the discovery service's program lies when installed with the
// program at that path: the service's folder is the prefix's, as the
// install rules place both.
std::string DiscoveryServiceProgramPath(const std::string& programPath);

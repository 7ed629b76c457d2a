#pragma once

#include <QString>

#include <exception>
#include <memory>
#include <string>

class CFirewalldBus;

// A failed step of the firewall authorisation; the code names the step.
class CWindowsFirewallConfigurationException : public std::exception {
public:
    explicit CWindowsFirewallConfigurationException(int code);
    const char* what() const noexcept override { return m_text.c_str(); }
    int Code() const { return m_code; }
    // The text of a step code, 1 to 24; empty for any other.
    static const char* GetErrorText(int code);

private:
    int m_code;
    std::string m_text;
};

// The machine's firewall as firewalld keeps it: its default zone stands for
// the current profile, and an authorised program is the firewalld service
// named after its file (kvrmanager, quarn-discovery), whose definition the
// program's package installs with the ports it receives on.
class CWindowsFirewall {
public:
    // On the system bus. Leaves the object without a profile when firewalld
    // is not there, polkit would not let this caller change it without
    // asking, or its default zone cannot be had.
    CWindowsFirewall();
    explicit CWindowsFirewall(const QString& busAddress);
    ~CWindowsFirewall();
    CWindowsFirewall(const CWindowsFirewall&) = delete;
    CWindowsFirewall& operator=(const CWindowsFirewall&) = delete;

    // The default zone filters: its target is not to accept everything.
    bool IsFirewallOn();
    // Enables the program's service in the default zone, runtime and
    // permanent, unless it is enabled in both; the file must exist (links
    // followed), the name must not be empty and the service must be defined.
    void AddApplication(const std::wstring& path, const std::wstring& name);
    // The program's service is enabled in the default zone, runtime and permanent.
    bool IsApplicationEnabled(const std::wstring& path);

    // The firewalld service that stands for the program at the path.
    static QString ServiceName(const std::wstring& path);

private:
    std::unique_ptr<CFirewalldBus> m_bus;
    QString m_zone; // the profile; empty when there is none
};

#pragma once

#include "foundation/com_wrapper.h"

#include <exception>
#include <string>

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

// The firewall's current profile for the calling thread.
class CWindowsFirewall {
public:
    // Leaves the object without a profile when it cannot be had.
    CWindowsFirewall();
    ~CWindowsFirewall();
    CWindowsFirewall(const CWindowsFirewall&) = delete;
    CWindowsFirewall& operator=(const CWindowsFirewall&) = delete;

    bool IsFirewallOn();
    // Adds the program unless it is listed and enabled; the file must exist
    // (links followed) and the name must not be empty.
    void AddApplication(const std::wstring& path, const std::wstring& name);
    bool IsApplicationEnabled(const std::wstring& path);

private:
    CComWrapper m_com;
    bool m_profile = false;
};

#pragma once

#include <cstdint>
#include <string>

class CConfigOpenSave;
class CCurrentConfiguration;

// Get Configuration and the push-button beacon reset: the two commands that
// work on the connected logger's stored configuration.
class CConfigGet {
public:
    CConfigGet(CCurrentConfiguration& current, CConfigOpenSave& openSave) : m_current(current), m_openSave(openSave) {}

    void GetConfiguration();
    void ResetPushButtonBeacons();

private:
    // Get Configuration's first step; false cancels it.
    bool SettleUnsavedWorkBeforeGet();
    // Get Configuration's second step: the logger's read-configuration password.
    bool CheckReadPassword();
    // Tells where the configuration read came from; false when it is to be
    // kept unnamed.
    bool ReportGetResult(std::uint16_t result, const std::string& fileName);

    CCurrentConfiguration& m_current;
    CConfigOpenSave& m_openSave;
};

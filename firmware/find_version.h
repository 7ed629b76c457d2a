#pragma once

#include <istream>
#include <string>

class CFirmwareLoader;

// The firmware version behind a loader's prefix: in a HEX file's data, where
// it is searched for as the prefix's hexadecimal digits, and in a device's
// identification text, where it follows the plain prefix in any case.
class CFindVersion {
public:
    static bool FindInFile(const CFirmwareLoader& loader, const std::string& fileName, std::string& version);
    static bool FindInStream(const CFirmwareLoader& loader, std::istream& in, std::string& version);
    static bool FindInText(const CFirmwareLoader& loader, const std::string& text, std::string& version);

    // Feeds one record's data digits to the window; true when the pattern
    // was found with enough digits behind it.
    bool Append(const std::string& recordData, const std::string& pattern);
    static bool ExtractVersion(const CFirmwareLoader& loader, const std::string& window, std::string& version);

    const std::string& Window() const { return m_window; }

private:
    std::string m_window;
};

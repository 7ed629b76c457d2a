#pragma once

#include "app/files/file_conversions.h"

#include <string>

// Reads the comms setup file source, of any version, and writes it as the
// current version to destination: a CAN file when destination has a CAN
// comms setup extension, else a serial one when it has a serial extension.
// False for any other destination; file errors propagate. A file of the
// current version is copied as it is.
bool ConvertCommsSetupFile(const std::string& source, const std::string& destination);
// The same on a file's bytes: the current version of a CAN (or else serial)
// comms setup file.
std::string ConvertCommsSetupBytes(const std::string& bytes, bool can);

// The file manager's conversions with the comms setup files' own; the
// configuration files go to the conversions installed before.
class CCommsSetupFileConversions : public IFileConversions {
public:
    // Not owned; outlives this.
    explicit CCommsSetupFileConversions(IFileConversions& configurations) : m_configurations(configurations) {}

    bool ConvertConfiguration(const std::string& source, const std::string& destination) override;
    bool ConvertCommsSetup(const std::string& source, const std::string& destination) override
    {
        return ConvertCommsSetupFile(source, destination);
    }

private:
    IFileConversions& m_configurations;
};

// Installs what the comms setup gives the rest of the program: the comms
// filer of every document kind and the import of older comms setup files.
void InstallCommsSetupServices();

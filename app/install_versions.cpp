/*
 * Reads version strings from the machine-wide registry key, opened afresh for each lookup, and
 * turns a firmware number into dotted text.
 */
#include "app/install_versions.h"

#include "foundation/registry_keys.h"
#include "platform/ansi_text.h"

namespace {

std::string ReadMachineAppString(const char* name)
{
    TRegistry reg;
    OpenAppMachineKey(reg);
    if (!reg.ValueExists(name))
        return std::string();
    return UnicodeToAnsi(reg.ReadString(name));
}

} // namespace

std::string GetInstallVersion()
{
    return ReadMachineAppString("Install Version");
}

std::string GetDisplayModuleVersion()
{
    return ReadMachineAppString("Display Module Version");
}

std::string FormatFirmwareVersion(std::uint16_t version)
{
    // The first part is not reduced modulo 10, so 1234 gives "12.3.4".
    return std::to_string(version / 100) + "." + std::to_string(version / 10 % 10) + "."
           + std::to_string(version % 10);
}

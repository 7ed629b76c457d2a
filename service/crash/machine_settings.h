#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Reads the machine settings file the main program keeps ($KVR_MACHINE_HIVE,
// else /etc/xdg/Quarn/registry.db) without changing it: keys are paths of
// names with "\" between them, compared without regard to ASCII case.
namespace qrn {

std::string MachineSettingsFile();

// A REG_DWORD value; nothing when the file, the key or the value is missing
// or the value is of another type.
std::optional<std::uint32_t> ReadMachineDword(const std::string& file, const std::wstring& keyPath,
                                              const std::wstring& valueName);

} // namespace qrn

#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Reads the machine settings file the main program keeps ($KVR_MACHINE_HIVE,
// else /etc/xdg/Quarn/registry.db) without changing it: keys are paths of
// names with "\" between them, compared without regard to ASCII case.
namespace qrn {

// The key of the service's own machine settings.
inline constexpr const wchar_t* kServiceSettingsKey = L"Software\\Quarn\\Discovery";

std::string MachineSettingsFile();

// A REG_DWORD value; nothing when the file, the key or the value is missing
// or the value is of another type.
std::optional<std::uint32_t> ReadMachineDword(const std::string& file, const std::wstring& keyPath,
                                              const std::wstring& valueName);
// A REG_SZ value, the same way.
std::optional<std::string> ReadMachineText(const std::string& file, const std::wstring& keyPath,
                                           const std::wstring& valueName);

} // namespace qrn

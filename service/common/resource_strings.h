#pragma once

#include <cstdarg>
#include <cstdint>
#include <map>
#include <string>

namespace qrn {

// Identifiers of the service's string table.
enum ServiceString : std::uint32_t {
    IDS_SERVICE_NAME = 990,
    IDS_TRAY_OPEN = 991,
    IDS_TRAY_EXIT = 992,
    IDS_EXIT_QUESTION = 993,
    IDS_EXIT_CAPTION = 994,
};

// A string table from which texts are loaded by identifier.
class CResourceModule {
public:
    explicit CResourceModule(std::map<std::uint32_t, std::wstring> strings);
    // Null when the table has no such entry.
    const std::wstring* Find(std::uint32_t id) const;

private:
    std::map<std::uint32_t, std::wstring> m_strings;
};

// The module texts are loaded from; at first, and after setting null, the
// service's own table. Not synchronised: set while no other thread loads texts.
const CResourceModule* GetResourceInstance();
void SetResourceInstance(const CResourceModule* module);

// Empty for identifier 0 or a missing entry.
std::wstring LoadResourceString(std::uint32_t id);

// The entry's text as a printf-style format, into a per-thread buffer of 4096
// characters; longer output is cut.
std::wstring FormatResourceString(std::uint32_t id, ...);
void FormatResourceString(std::wstring& out, std::uint32_t id, ...);
void FormatResourceStringV(std::wstring& out, std::uint32_t id, va_list args);

} // namespace qrn

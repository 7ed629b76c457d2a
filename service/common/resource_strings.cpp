#include "service/common/resource_strings.h"

#include <cwchar>

namespace qrn {

namespace {

constexpr std::size_t kFormatBufferSize = 4096;

const CResourceModule& ServiceStrings()
{
    static const CResourceModule strings({
        {IDS_SERVICE_NAME, L"Quarn Discovery Service"},
        {IDS_TRAY_OPEN, L"Open..."},
        {IDS_TRAY_EXIT, L"Exit"},
        {IDS_EXIT_QUESTION, L"Closing Device Discovery may cause device communications to fail for any running "
                            L"Quarn applications.\n\nAre you sure you want to Exit?"},
        {IDS_EXIT_CAPTION, L"Exit Discovery?"},
    });
    return strings;
}

// Null stands for the service's own table, so texts load during static
// construction too.
const CResourceModule* g_resourceInstance = nullptr;

} // namespace

CResourceModule::CResourceModule(std::map<std::uint32_t, std::wstring> strings) : m_strings(std::move(strings))
{
}

const std::wstring* CResourceModule::Find(std::uint32_t id) const
{
    const auto found = m_strings.find(id);
    return found == m_strings.end() ? nullptr : &found->second;
}

const CResourceModule* GetResourceInstance()
{
    return g_resourceInstance ? g_resourceInstance : &ServiceStrings();
}

void SetResourceInstance(const CResourceModule* module)
{
    g_resourceInstance = module;
}

std::wstring LoadResourceString(std::uint32_t id)
{
    if (id == 0)
        return {};
    const std::wstring* text = GetResourceInstance()->Find(id);
    return text ? *text : std::wstring();
}

void FormatResourceStringV(std::wstring& out, std::uint32_t id, va_list args)
{
    thread_local wchar_t buffer[kFormatBufferSize];
    const std::wstring format = LoadResourceString(id);
    buffer[0] = L'\0';
    // On overflow the C library fills the buffer but leaves it unterminated.
    if (std::vswprintf(buffer, kFormatBufferSize, format.c_str(), args) < 0)
        buffer[kFormatBufferSize - 1] = L'\0';
    out = buffer;
}

void FormatResourceString(std::wstring& out, std::uint32_t id, ...)
{
    va_list args;
    va_start(args, id);
    FormatResourceStringV(out, id, args);
    va_end(args);
}

std::wstring FormatResourceString(std::uint32_t id, ...)
{
    std::wstring out;
    va_list args;
    va_start(args, id);
    FormatResourceStringV(out, id, args);
    va_end(args);
    return out;
}

} // namespace qrn

#pragma once

#include <cstdint>
#include <string>

// Settings asked of the context's provider the way the service's parts ask:
// with no provider, or no value, the caller's default.
namespace qrn {

std::wstring ReadTextSetting(const char* name, const std::wstring& defaultValue);
std::int32_t ReadIntegerSetting(const char* name, std::int32_t defaultValue);

} // namespace qrn

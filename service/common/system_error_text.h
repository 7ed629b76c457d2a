#pragma once

#include <cstdint>
#include <string>

namespace qrn {

// The system's wording of an error number with its line break, as the
// service's traces print it; empty when the system has no text for it.
std::wstring GetSystemErrorText(std::uint32_t code);

} // namespace qrn

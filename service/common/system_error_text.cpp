#include "service/common/system_error_text.h"

#include "service/common/text_conversion.h"

#include <cstring>

namespace qrn {

std::wstring GetSystemErrorText(std::uint32_t code)
{
    // Known numbers only: the C library words unknown ones as "Unknown error".
    if (code > 0x7FFFFFFF || !strerrordesc_np(int(code)))
        return {};
    char buffer[256];
    const char* text = strerror_r(int(code), buffer, sizeof buffer);
    return FromUtf8(text) + L"\n";
}

} // namespace qrn

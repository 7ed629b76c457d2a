#include "service/common/text_conversion.h"

#include <cstring>
#include <cwchar>
#include <memory>

namespace qrn {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr std::size_t kScratchStep = 1024;

template <typename Unit>
class ScratchBuffer {
public:
    Unit* Reserve(std::size_t units)
    {
        if (!m_data || units > m_capacity) {
            m_capacity = (units / kScratchStep + 1) * kScratchStep;
            m_data = std::make_unique<Unit[]>(m_capacity);
        }
        return m_data.get();
    }
    ScratchBufferState State() const { return {m_data.get(), m_capacity}; }

private:
    std::unique_ptr<Unit[]> m_data;
    std::size_t m_capacity = 0;
};

// Created on a thread's first conversion, freed when the thread ends.
thread_local ScratchBuffer<char> t_narrow;
thread_local ScratchBuffer<wchar_t> t_wide;

std::size_t Utf8Length(char32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

bool IsScalarValue(char32_t c)
{
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// The scalar value starting at text[*at], advancing *at past it; a malformed
// sequence yields U+FFFD and advances past its valid prefix only.
char32_t NextScalar(const unsigned char* text, std::size_t length, std::size_t* at)
{
    const unsigned char lead = text[(*at)++];
    if (lead < 0x80)
        return lead;
    std::size_t more;
    char32_t value;
    char32_t least;
    if ((lead & 0xE0) == 0xC0) {
        more = 1, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3, value = lead & 0x07, least = 0x10000;
    } else {
        return kReplacement;
    }
    for (; more; --more) {
        if (*at >= length || (text[*at] & 0xC0) != 0x80)
            return kReplacement;
        value = (value << 6) | (text[(*at)++] & 0x3F);
    }
    return value >= least && IsScalarValue(value) ? value : kReplacement;
}

} // namespace

std::size_t EncodeUtf8(const wchar_t* text, std::size_t length, char* out)
{
    std::size_t units = 0;
    for (std::size_t i = 0; i < length; ++i) {
        char32_t c = char32_t(text[i]);
        if (!IsScalarValue(c))
            c = kReplacement;
        const std::size_t size = Utf8Length(c);
        if (out) {
            char* p = out + units;
            if (size == 1) {
                p[0] = char(c);
            } else {
                static constexpr unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
                for (std::size_t k = size - 1; k > 0; --k, c >>= 6)
                    p[k] = char(0x80 | (c & 0x3F));
                p[0] = char(kLead[size] | c);
            }
        }
        units += size;
    }
    return units;
}

std::size_t DecodeUtf8(const char* text, std::size_t length, wchar_t* out)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t units = 0;
    for (std::size_t at = 0; at < length;) {
        const char32_t c = NextScalar(bytes, length, &at);
        if (out)
            out[units] = wchar_t(c);
        ++units;
    }
    return units;
}

std::string MakeValidUtf8(std::string_view text, bool* repaired)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::string valid;
    valid.reserve(text.size());
    bool changed = false;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const char32_t c = NextScalar(bytes, text.size(), &at);
        // A decoded U+FFFD is kept as it stood; only malformed bytes change.
        const bool malformed = c == kReplacement && !(at - start == 3 && bytes[start] == 0xEF &&
                                                      bytes[start + 1] == 0xBF && bytes[start + 2] == 0xBD);
        if (!malformed) {
            valid.append(text.data() + start, at - start);
            continue;
        }
        changed = true;
        valid += "\xEF\xBF\xBD";
    }
    if (repaired)
        *repaired = changed;
    return valid;
}

std::string WideToMultiByteString(const wchar_t* text, int length)
{
    if (!text || length <= 0)
        return {};
    const std::size_t units = EncodeUtf8(text, std::size_t(length), nullptr);
    char* scratch = t_narrow.Reserve(units);
    EncodeUtf8(text, std::size_t(length), scratch);
    return std::string(scratch, units);
}

std::wstring MultiByteToWideString(const char* text, int length)
{
    if (!text || length <= 0)
        return {};
    const std::size_t units = DecodeUtf8(text, std::size_t(length), nullptr);
    wchar_t* scratch = t_wide.Reserve(units);
    DecodeUtf8(text, std::size_t(length), scratch);
    return std::wstring(scratch, units);
}

std::string ToUtf8(const wchar_t* text)
{
    return WideToMultiByteString(text, text ? int(std::wcslen(text)) : 0);
}

std::string ToUtf8(const std::wstring& text)
{
    return WideToMultiByteString(text.data(), int(text.size()));
}

void ToUtf8(const wchar_t* text, std::string& out)
{
    out = ToUtf8(text);
}

void ToUtf8(const std::wstring& text, std::string& out)
{
    out = ToUtf8(text);
}

std::string ToAnsi(const wchar_t* text)
{
    return ToUtf8(text);
}

std::string ToAnsi(const std::wstring& text)
{
    return ToUtf8(text);
}

void ToAnsi(const wchar_t* text, std::string& out)
{
    out = ToUtf8(text);
}

void ToAnsi(const std::wstring& text, std::string& out)
{
    out = ToUtf8(text);
}

std::wstring FromUtf8(const char* text)
{
    return MultiByteToWideString(text, text ? int(std::strlen(text)) : 0);
}

std::wstring FromUtf8(const std::string& text)
{
    return MultiByteToWideString(text.data(), int(text.size()));
}

const wchar_t* FromUtf8(const char* text, std::wstring& into)
{
    into = FromUtf8(text);
    return into.c_str();
}

const wchar_t* FromUtf8(const std::string& text, std::wstring& into)
{
    into = FromUtf8(text);
    return into.c_str();
}

std::wstring FromAnsi(const char* text)
{
    return FromUtf8(text);
}

std::wstring FromAnsi(const std::string& text)
{
    return FromUtf8(text);
}

const wchar_t* FromAnsi(const char* text, std::wstring& into)
{
    return FromUtf8(text, into);
}

const wchar_t* FromAnsi(const std::string& text, std::wstring& into)
{
    return FromUtf8(text, into);
}

ScratchBufferState NarrowScratchBuffer()
{
    return t_narrow.State();
}

ScratchBufferState WideScratchBuffer()
{
    return t_wide.State();
}

} // namespace qrn

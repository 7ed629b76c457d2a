#include "service/units/si_quantity.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwctype>

namespace qrn {

namespace {

// The wide letter test on the byte's sign-extended value, as the texts were
// always read: a byte of 0x80 and above is never a letter here.
bool IsSymbolLetter(char c)
{
    return std::iswalpha(static_cast<std::wint_t>(static_cast<int>(static_cast<signed char>(c)))) != 0;
}

// The integer at the start of `text` as "%i" reads it (white space skipped,
// optional sign, 0x for hexadecimal, a leading 0 for octal); whatever follows
// is ignored. False when there is none, or when it does not fit 32 bits.
bool ReadExponent(const std::string& text, std::int32_t* exponent)
{
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(start, &end, 0);
    if (end == start || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return false;
    *exponent = static_cast<std::int32_t>(value);
    return true;
}

// Exponents wrap rather than overflow: a text that reaches past 32 bits
// names no physical dimension anyway.
std::int32_t Times(std::int32_t a, std::int32_t n)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(n));
}

std::int32_t Plus(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

} // namespace

bool CSIQuantity::ParseDimensions(const std::string& text)
{
    if (text == m_text)
        return true;

    bool parsed = true;
    bool first = true;
    std::size_t start = 0;
    while (parsed) {
        const std::size_t dot = text.find('.', start);
        if (dot == std::string::npos) {
            // After the last separator only a token with something in it counts.
            if (start < text.size())
                parsed = ApplyToken(text.substr(start), first);
            break;
        }
        parsed = ApplyToken(text.substr(start, dot - start), first);
        first = false;
        start = dot + 1;
    }

    m_text = text;
    m_flags &= ~TextStale;
    return parsed;
}

bool CSIQuantity::ApplyToken(const std::string& token, bool first)
{
    std::size_t letters = 0;
    while (letters < token.size() && IsSymbolLetter(token[letters]))
        ++letters;
    const std::string symbol = token.substr(0, letters);

    std::int32_t exponent = 1;
    if (letters < token.size() && !ReadExponent(token.substr(letters), &exponent))
        return false;

    for (std::size_t i = 0; i < BaseUnitCount; ++i) {
        if (symbol == BaseSymbols[i]) {
            m_exponents[i] = first ? exponent : Plus(m_exponents[i], exponent);
            return true;
        }
    }

    // An empty symbol is looked up too: the unnamed quantity.
    const CSIQuantity* found = FindQuantity(symbol);
    if (!found)
        return false;
    if (first)
        SetPower(*found, exponent);
    else
        AddPower(*found, exponent);
    return true;
}

std::string CSIQuantity::GetDimensionText()
{
    if (m_flags & TextStale) {
        m_text.clear();
        for (std::size_t i = 0; i < BaseUnitCount; ++i) {
            if (m_exponents[i] == 0)
                continue;
            if (!m_text.empty())
                m_text += '.';
            m_text += BaseSymbols[i];
            if (m_exponents[i] != 1)
                m_text += std::to_string(m_exponents[i]);
        }
        m_flags &= ~TextStale;
    }
    return m_text;
}

void CSIQuantity::GetExponents(std::int32_t* m, std::int32_t* kg, std::int32_t* s, std::int32_t* a,
                               std::int32_t* k, std::int32_t* mol, std::int32_t* cd) const
{
    std::int32_t* const destinations[BaseUnitCount] = {m, kg, s, a, k, mol, cd};
    for (std::size_t i = 0; i < BaseUnitCount; ++i) {
        if (destinations[i])
            *destinations[i] = m_exponents[i];
    }
}

void CSIQuantity::SetExponents(std::int32_t m, std::int32_t kg, std::int32_t s, std::int32_t a, std::int32_t k,
                               std::int32_t mol, std::int32_t cd)
{
    m_exponents = {m, kg, s, a, k, mol, cd};
    m_flags |= TextStale;
}

bool CSIQuantity::IsDimensionless() const
{
    for (std::int32_t exponent : m_exponents) {
        if (exponent != 0)
            return false;
    }
    return true;
}

void CSIQuantity::SetPower(const CSIQuantity& other, std::int32_t n)
{
    for (std::size_t i = 0; i < BaseUnitCount; ++i)
        m_exponents[i] = Times(other.m_exponents[i], n);
    m_flags |= TextStale;
}

void CSIQuantity::AddPower(const CSIQuantity& other, std::int32_t n)
{
    for (std::size_t i = 0; i < BaseUnitCount; ++i)
        m_exponents[i] = Plus(m_exponents[i], Times(other.m_exponents[i], n));
    m_flags |= TextStale;
}

} // namespace qrn

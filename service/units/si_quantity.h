#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qrn {

// The physical dimension of a quantity: integer exponents over the seven SI
// base units, read from a short text ("m.s-2", or products of other
// quantities' names) and written back as text. The text is a cache of the
// exponents, rebuilt only when read after the exponents changed.
class CSIQuantity {
public:
    // The base units in their fixed order.
    static constexpr std::size_t BaseUnitCount = 7;
    static constexpr std::array<const char*, BaseUnitCount> BaseSymbols = {"m", "kg", "s", "A", "K", "mol", "cd"};

    CSIQuantity() = default;
    CSIQuantity(const CSIQuantity&) = delete;
    CSIQuantity& operator=(const CSIQuantity&) = delete;

    // Tokens between "." are a symbol (the longest run of letters) and an
    // optional integer exponent. A base symbol names its unit; any other
    // symbol names a quantity found through FindQuantity. The first token
    // sets, later tokens add. False when a token has no integer after its
    // symbol or names nothing known; the tokens before it have already
    // changed the exponents, and the text is kept as given either way.
    //
    // Two points follow the text as it is kept, not the exponents: a base
    // symbol first sets only its own entry (a quantity first replaces all
    // seven), and a text equal to the stored one is taken as no change even
    // after the exponents were changed. No caller changes the exponents of a
    // parsed quantity, and every quantity is parsed while all its exponents
    // are 0, where both readings agree.
    bool ParseDimensions(const std::string& text);
    // The text, rebuilt first when the exponents changed since: the base
    // units in their order joined by ".", each exponent other than 1 after
    // its symbol ("m2.kg.s-2").
    std::string GetDimensionText();
    // Writes each exponent whose destination is given.
    void GetExponents(std::int32_t* m, std::int32_t* kg, std::int32_t* s, std::int32_t* a, std::int32_t* k,
                      std::int32_t* mol, std::int32_t* cd) const;
    void SetExponents(std::int32_t m, std::int32_t kg, std::int32_t s, std::int32_t a, std::int32_t k,
                      std::int32_t mol, std::int32_t cd);
    bool IsDimensionless() const;
    // Each exponent becomes n times the other's.
    void SetPower(const CSIQuantity& other, std::int32_t n);
    // Each exponent grows by n times the other's.
    void AddPower(const CSIQuantity& other, std::int32_t n);

    // Another quantity by its exact name, or null.
    virtual CSIQuantity* FindQuantity(const std::string& name) = 0;

protected:
    virtual ~CSIQuantity() = default;

private:
    static constexpr std::uint32_t TextStale = 0x1;

    // False when the token has no integer where one must be, or names
    // nothing known.
    bool ApplyToken(const std::string& token, bool first);

    std::string m_text;
    std::uint32_t m_flags = TextStale;
    std::array<std::int32_t, BaseUnitCount> m_exponents = {};
};

} // namespace qrn

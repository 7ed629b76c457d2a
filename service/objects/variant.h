#pragma once

#include "service/common/com_object.h"

#include <cstdint>
#include <string>
#include <variant>

namespace qrn::com {

// The value types a variant holds, numbered as clients number them.
enum VarType : std::uint16_t {
    VT_EMPTY = 0,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_BOOL = 11,
    VT_UNKNOWN = 13,
};

// A value of one of those types. Copies are deep: a text is copied, and an
// object gets one more reference, which the copy gives back when cleared.
class Variant {
public:
    Variant() = default;
    explicit Variant(bool value) : m_type(VT_BOOL), m_value(value) {}
    explicit Variant(std::int32_t value) : m_type(VT_I4), m_value(value) {}
    explicit Variant(double value) : m_type(VT_R8), m_value(value) {}
    explicit Variant(float value) : m_type(VT_R4), m_value(value) {}
    explicit Variant(std::wstring value) : m_type(VT_BSTR), m_value(std::move(value)) {}
    explicit Variant(const wchar_t* value) : Variant(std::wstring(value ? value : L"")) {}
    // Adds a reference to the object; VT_DISPATCH or VT_UNKNOWN.
    static Variant Object(IObject* object, VarType type = VT_UNKNOWN);

    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;
    ~Variant() { Clear(); }

    VarType Type() const { return m_type; }
    // Empty again; an object's reference is given back.
    void Clear();

    bool AsBool() const { return Is<bool>() ? std::get<bool>(m_value) : false; }
    std::int32_t AsInt() const { return Is<std::int32_t>() ? std::get<std::int32_t>(m_value) : 0; }
    double AsDouble() const { return Is<double>() ? std::get<double>(m_value) : 0.0; }
    float AsFloat() const { return Is<float>() ? std::get<float>(m_value) : 0.0f; }
    std::wstring AsString() const { return Is<std::wstring>() ? std::get<std::wstring>(m_value) : std::wstring(); }
    // No reference added.
    IObject* AsObject() const { return Is<IObject*>() ? std::get<IObject*>(m_value) : nullptr; }

private:
    template <typename T>
    bool Is() const
    {
        return std::holds_alternative<T>(m_value);
    }

    VarType m_type = VT_EMPTY;
    std::variant<std::monostate, bool, std::int32_t, double, float, std::wstring, IObject*> m_value;
};

} // namespace qrn::com

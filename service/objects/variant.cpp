#include "service/objects/variant.h"

namespace qrn::com {

Variant Variant::Object(IObject* object, VarType type)
{
    Variant variant;
    variant.m_type = type;
    variant.m_value = object;
    if (object)
        object->AddRef();
    return variant;
}

Variant::Variant(const Variant& other) : m_type(other.m_type), m_value(other.m_value)
{
    if (IObject* object = AsObject())
        object->AddRef();
}

Variant::Variant(Variant&& other) noexcept : m_type(other.m_type), m_value(std::move(other.m_value))
{
    other.m_type = VT_EMPTY;
    other.m_value = std::monostate{};
}

Variant& Variant::operator=(const Variant& other)
{
    if (this != &other) {
        Variant copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept
{
    if (this != &other) {
        Clear();
        m_type = other.m_type;
        m_value = std::move(other.m_value);
        other.m_type = VT_EMPTY;
        other.m_value = std::monostate{};
    }
    return *this;
}

void Variant::Clear()
{
    IObject* object = AsObject();
    m_type = VT_EMPTY;
    m_value = std::monostate{};
    if (object)
        object->Release();
}

} // namespace qrn::com

#pragma once

#include "service/objects/dispatch_object.h"
#include "service/objects/property_collection.h"
#include "service/objects/variant.h"

#include <cstdint>
#include <string>

// The interfaces through which clients see quantities and units. They have
// no form on the bus yet; their identifiers are kept for QueryInterface.
// There is no type library on Linux, so there is no late binding either:
// GetTypeInfoCount answers 0 and that is all of the dispatch half.
namespace qrn::com {

inline constexpr IID IID_IQrnQty = {0xF99190CC, 0x894E, 0x4E95, {0x9D, 0xC5, 0x9E, 0xD1, 0x02, 0x1E, 0x11, 0xC3}};
inline constexpr IID IID_IQrnQtys = {0x6731CEC8, 0x421C, 0x418D, {0x86, 0x8E, 0xEF, 0xFB, 0xDC, 0x7A, 0xA4, 0x32}};
inline constexpr IID IID_IQrnUnit = {0xF6AE409F, 0x5008, 0x4276, {0xBD, 0x9A, 0x5F, 0x96, 0x95, 0x93, 0x87, 0x35}};
inline constexpr IID IID_IQrnUnits = {0xFA90FB7F, 0x89BA, 0x437A, {0x82, 0x31, 0x71, 0x6D, 0xB3, 0xA1, 0xCA, 0xC2}};

class IQrnUnits;

class IQrnQty : public IDispatchObject {
public:
    virtual HRESULT GetTypeInfoCount(std::uint32_t* count) = 0;
    virtual HRESULT get_Name(std::wstring* name) = 0;
    virtual HRESULT get_Description(std::wstring* description) = 0;
    // The same collection on every call: the units as they were at the first.
    virtual HRESULT get_Units(IQrnUnits** units) = 0;

protected:
    ~IQrnQty() = default;
};

// Members are found by their exact name; a missing one, or a position out of
// range, is S_FALSE with a null member.
class IQrnQtys : public IQrnCollection {
public:
    virtual HRESULT GetTypeInfoCount(std::uint32_t* count) = 0;
    virtual HRESULT get_Item(const wchar_t* name, IQrnQty** quantity) = 0;
    virtual HRESULT get_Index(std::int32_t index, IQrnQty** quantity) = 0;

protected:
    ~IQrnQtys() = default;
};

class IQrnUnit : public IDispatchObject {
public:
    virtual HRESULT GetTypeInfoCount(std::uint32_t* count) = 0;
    virtual HRESULT get_Quantity(IQrnQty** quantity) = 0;
    virtual HRESULT get_Name(std::wstring* name) = 0;
    virtual HRESULT get_Description(std::wstring* description) = 0;
    virtual HRESULT get_Symbol(std::wstring* symbol) = 0;
    // In place, for a float or a double; any other value is left as it is,
    // with S_FALSE.
    virtual HRESULT ToBase(Variant* value) = 0;
    virtual HRESULT FromBase(Variant* value) = 0;

protected:
    ~IQrnUnit() = default;
};

class IQrnUnits : public IQrnCollection {
public:
    virtual HRESULT GetTypeInfoCount(std::uint32_t* count) = 0;
    virtual HRESULT get_Item(const wchar_t* name, IQrnUnit** unit) = 0;
    virtual HRESULT get_Index(std::int32_t index, IQrnUnit** unit) = 0;

protected:
    ~IQrnUnits() = default;
};

} // namespace qrn::com

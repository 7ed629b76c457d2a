#pragma once

#include "telemetry/gauges/component_stream.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QObject;

// The published properties of one component class, as one table that both
// the writer and the reader follow.
//
// Writing: properties in table order (the inherited ones first, as the
// class's own property list gives them), each when its stored rule holds and
// its value differs from its stream default; a property with no stream
// default, or whose stream default differs from the value the constructor
// gives it, is written always (so that reading it back cannot fall on a
// constructor value that differs from what was saved). Sub-properties are
// rows of their own with dotted names ("Font.Name").
// Reading: properties in any order; each found is set through its setter, a
// missing one keeps the constructor's value; an unknown name or a value of
// the wrong kind raises EReadError.

// How a property's value travels.
enum class EStreamType {
    Integer,     // Int8/Int16/Int32 within [Min, Max]
    Boolean,     // False/True
    Text,        // 8-bit text: String or LString (wide and UTF-8 texts are read too)
    Enumeration, // an identifier of Names, the value its index
    Colour,      // a colour identifier (clRed, clBtnFace) or an integer
    Cursor,      // a cursor identifier (crDefault) or an integer
    Charset,     // a character set identifier (DEFAULT_CHARSET) or an integer 0-255
    Set,         // a set of Names, the value its bits
    IntegerList, // a list of integers
    Component,   // the name of another component as an identifier; nil for none
};

// A property's value: Integer for the number-like types, Text for texts and
// component names, List for integer lists.
struct CPropertyValue {
    std::int64_t Integer = 0;
    std::string Text;
    std::vector<std::int32_t> List;

    static CPropertyValue Of(std::int64_t value) { return CPropertyValue{value, {}, {}}; }
    static CPropertyValue OfText(std::string text) { return CPropertyValue{0, std::move(text), {}}; }
    static CPropertyValue OfList(std::vector<std::int32_t> list) { return CPropertyValue{0, {}, std::move(list)}; }
    bool operator==(const CPropertyValue&) const = default;
};

struct CStreamProperty {
    std::string Name;
    EStreamType Type = EStreamType::Integer;
    std::function<CPropertyValue(const QObject&)> Get;
    std::function<void(QObject&, const CPropertyValue&)> Set;
    // Empty: always stored.
    std::function<bool(const QObject&)> Stored;
    // None: written always.
    std::optional<CPropertyValue> StreamDefault;
    // What the constructor gives the property; none where it is the stream default.
    std::optional<CPropertyValue> Initial;
    std::span<const char* const> Names;
    std::int64_t Min = std::numeric_limits<std::int32_t>::min();
    std::int64_t Max = std::numeric_limits<std::int32_t>::max();

    // Whether the writer writes the property of the object.
    bool IsWritten(const QObject& object) const;

    CStreamProperty& WithDefault(CPropertyValue value);
    CStreamProperty& WithInitial(CPropertyValue value);
    CStreamProperty& StoredWhen(std::function<bool(const QObject&)> stored);
    CStreamProperty& Never();
    CStreamProperty& Range(std::int64_t min, std::int64_t max);
};

// Rows for one class's table, the object cast to the class.
template <class T>
CStreamProperty StreamProperty(std::string name, EStreamType type, std::function<CPropertyValue(const T&)> get,
                               std::function<void(T&, const CPropertyValue&)> set)
{
    CStreamProperty property;
    property.Name = std::move(name);
    property.Type = type;
    property.Get = [get](const QObject& object) { return get(static_cast<const T&>(object)); };
    property.Set = [set](QObject& object, const CPropertyValue& value) { set(static_cast<T&>(object), value); };
    return property;
}

template <class T>
CStreamProperty IntegerProperty(std::string name, std::function<std::int64_t(const T&)> get,
                                std::function<void(T&, std::int64_t)> set, EStreamType type = EStreamType::Integer)
{
    return StreamProperty<T>(
        std::move(name), type, [get](const T& object) { return CPropertyValue::Of(get(object)); },
        [set](T& object, const CPropertyValue& value) { set(object, value.Integer); });
}

template <class T>
CStreamProperty BooleanProperty(std::string name, std::function<bool(const T&)> get, std::function<void(T&, bool)> set)
{
    return IntegerProperty<T>(
        std::move(name), [get](const T& object) { return get(object) ? 1 : 0; },
        [set](T& object, std::int64_t value) { set(object, value != 0); }, EStreamType::Boolean);
}

template <class T>
CStreamProperty TextProperty(std::string name, std::function<std::string(const T&)> get,
                             std::function<void(T&, const std::string&)> set, EStreamType type = EStreamType::Text)
{
    return StreamProperty<T>(
        std::move(name), type, [get](const T& object) { return CPropertyValue::OfText(get(object)); },
        [set](T& object, const CPropertyValue& value) { set(object, value.Text); });
}

template <class T>
CStreamProperty ListProperty(std::string name, std::function<std::vector<std::int32_t>(const T&)> get,
                             std::function<void(T&, const std::vector<std::int32_t>&)> set)
{
    return StreamProperty<T>(
        std::move(name), EStreamType::IntegerList, [get](const T& object) { return CPropertyValue::OfList(get(object)); },
        [set](T& object, const CPropertyValue& value) { set(object, value.List); });
}

// One class's name, layout tag (0: the class is not written) and table.
struct CStreamClass {
    std::string ClassName;
    int Tag = 0;
    std::vector<CStreamProperty> Properties;

    const CStreamProperty* Find(const std::string& name) const;
    // A class built on this one: its rows, then the derived class's own.
    CStreamClass Derived(std::string className, int tag, std::vector<CStreamProperty> own) const;
};

// The component of the class as a whole stream: signature, header with an
// empty name, the properties, no children. trailing writes what the class
// puts behind its data.
void WriteComponent(CComponentWriter& writer, const QObject& object, const CStreamClass& streamClass,
                    const std::function<void(CComponentWriter&)>& trailing = {});
// Reads the stream into the object: the class name in the stream is not
// checked (the item's tag made the object), the properties are set, the
// children are read and dropped.
void ReadComponent(CComponentReader& reader, QObject& object, const CStreamClass& streamClass);

// The identifiers of the platform's colours, cursors and character sets.
std::optional<std::int64_t> IdentToColour(const std::string& ident);
std::optional<std::string> ColourToIdent(std::int64_t colour);
std::optional<std::int64_t> IdentToCursor(const std::string& ident);
std::optional<std::string> CursorToIdent(std::int64_t cursor);
std::optional<std::int64_t> IdentToCharset(const std::string& ident);
std::optional<std::string> CharsetToIdent(std::int64_t charset);

/*
 * Converts component properties between objects and the component stream, driven by a CStreamClass
 * table. WriteComponent walks the rows, asks IsWritten about each and passes the value to
 * WriteValue. ReadComponent goes the other way: it finds the row by the name read, lets Convert
 * check and translate the value, and calls the row's setter. Both directions share the name tables
 * for colours, cursors and character sets, which the lookup functions at the end also expose. Read
 * failures surface as EReadError.
 */
#include "telemetry/gauges/stream_properties.h"

#include <algorithm>
#include <utility>

namespace {

// One identifier and its number. Several entries may share a number; FindValue accepts all of
// their names, while FindName gives back the first.
struct NamedValue {
    const char* Name;
    std::int64_t Value;
};

// In the platform's order: writing takes the first name of a value.
constexpr NamedValue kColours[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clActiveBorder", -2147483638},
    {"clActiveCaption", -2147483646},
    {"clAppWorkSpace", -2147483636},
    {"clBackground", -2147483647},
    {"clBtnFace", -2147483633},
    {"clBtnHighlight", -2147483628},
    {"clBtnShadow", -2147483632},
    {"clBtnText", -2147483630},
    {"clCaptionText", -2147483639},
    {"clDefault", 0x20000000},
    {"clGradientActiveCaption", -2147483621},
    {"clGradientInactiveCaption", -2147483620},
    {"clGrayText", -2147483631},
    {"clHighlight", -2147483635},
    {"clHighlightText", -2147483634},
    {"clHotLight", -2147483622},
    {"clInactiveBorder", -2147483637},
    {"clInactiveCaption", -2147483645},
    {"clInactiveCaptionText", -2147483629},
    {"clInfoBk", -2147483624},
    {"clInfoText", -2147483625},
    {"clMenu", -2147483644},
    {"clMenuBar", -2147483618},
    {"clMenuHighlight", -2147483619},
    {"clMenuText", -2147483641},
    {"clNone", 0x1FFFFFFF},
    {"clScrollBar", -2147483648},
    {"cl3DDkShadow", -2147483627},
    {"cl3DLight", -2147483626},
    {"clWindow", -2147483643},
    {"clWindowFrame", -2147483642},
    {"clWindowText", -2147483640},
    // Other names of the same colours, read only.
    {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},
};

// crSizeAll must stay ahead of crSize: both are -22, and the earlier one is the name written. A
// number without an entry, such as -5, is written as an integer.
constexpr NamedValue kCursors[] = {
    {"crDefault", 0},    {"crNone", -1},     {"crArrow", -2},      {"crCross", -3},     {"crIBeam", -4},
    {"crSizeNESW", -6},  {"crSizeNS", -7},   {"crSizeNWSE", -8},   {"crSizeWE", -9},    {"crUpArrow", -10},
    {"crHourGlass", -11}, {"crDrag", -12},   {"crNoDrop", -13},    {"crHSplit", -14},   {"crVSplit", -15},
    {"crMultiDrag", -16}, {"crSQLWait", -17}, {"crNo", -18},       {"crAppStart", -19}, {"crHelp", -20},
    {"crHandPoint", -21}, {"crSizeAll", -22}, {"crSize", -22},
};

constexpr NamedValue kCharsets[] = {
    {"ANSI_CHARSET", 0},         {"DEFAULT_CHARSET", 1},   {"SYMBOL_CHARSET", 2},     {"MAC_CHARSET", 77},
    {"SHIFTJIS_CHARSET", 128},   {"HANGEUL_CHARSET", 129}, {"JOHAB_CHARSET", 130},    {"GB2312_CHARSET", 134},
    {"CHINESEBIG5_CHARSET", 136}, {"GREEK_CHARSET", 161},  {"TURKISH_CHARSET", 162},  {"VIETNAMESE_CHARSET", 163},
    {"HEBREW_CHARSET", 177},     {"ARABIC_CHARSET", 178},  {"BALTIC_CHARSET", 186},   {"RUSSIAN_CHARSET", 204},
    {"THAI_CHARSET", 222},       {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255},
};

// The comparison is exact, including case: "clred" finds nothing.
std::optional<std::int64_t> FindValue(std::span<const NamedValue> table, const std::string& ident)
{
    for (const NamedValue& entry : table) {
        if (ident == entry.Name)
            return entry.Value;
    }
    return std::nullopt;
}

// The first match wins, so 0xC0C0C0 gives clSilver although clLtGray has the same value.
std::optional<std::string> FindName(std::span<const NamedValue> table, std::int64_t value)
{
    for (const NamedValue& entry : table) {
        if (entry.Value == value)
            return std::string(entry.Name);
    }
    return std::nullopt;
}

[[noreturn]] void InvalidValue(const std::string& className, const std::string& property)
{
    throw EReadError("Error reading " + className + "." + property + ": Invalid property value");
}

// Both limits are inclusive.
bool InRange(std::int64_t value, const CStreamProperty& property)
{
    return value >= property.Min && value <= property.Max;
}

// An integer, or an identifier of the table, for the number-like types that
// have names for some values.
std::optional<std::int64_t> NamedOrInteger(const CStreamValue& value, std::span<const NamedValue> table)
{
    // An integer is taken as it is, whether or not the table has a name for it; the limits are
    // applied later, at the end of Convert.
    if (value.IsInteger())
        return value.Integer;
    if (value.Kind == EStreamValue::Ident)
        return FindValue(table, value.Text);
    return std::nullopt;
}

// The stream's value as the property's, or none when its kind does not fit.
std::optional<CPropertyValue> Convert(const CStreamValue& value, const CStreamProperty& property)
{
    // Stays empty when the kind or the identifier does not fit. The numeric cases only fill it in
    // and leave the decision to the common check after the switch.
    std::optional<std::int64_t> number;
    switch (property.Type) {
    case EStreamType::Integer:
        if (value.IsInteger())
            number = value.Integer;
        break;
    case EStreamType::Boolean:
        if (value.Kind == EStreamValue::False || value.Kind == EStreamValue::True)
            number = value.Kind == EStreamValue::True ? 1 : 0;
        break;
    case EStreamType::Text:
        // Text returns directly, since Min and Max apply to numbers only.
        if (value.IsString())
            return CPropertyValue::OfText(value.Text);
        return std::nullopt;
    case EStreamType::Enumeration:
        if (value.Kind == EStreamValue::Ident) {
            const auto found = std::find_if(property.Names.begin(), property.Names.end(),
                                            [&](const char* name) { return value.Text == name; });
            if (found != property.Names.end())
                number = found - property.Names.begin();
        }
        break;
    case EStreamType::Colour:
        number = NamedOrInteger(value, kColours);
        break;
    case EStreamType::Cursor:
        number = NamedOrInteger(value, kCursors);
        break;
    case EStreamType::Charset:
        number = NamedOrInteger(value, kCharsets);
        break;
    case EStreamType::Set: {
        // Each name sets the bit of its position in Names: fsBold and fsUnderline give 1 | 4 = 5.
        // A repeated name changes nothing, an empty set gives 0, and a single unknown name rejects
        // the whole value.
        std::int64_t bits = 0;
        if (value.Kind != EStreamValue::Set)
            return std::nullopt;
        for (const std::string& member : value.Names) {
            const auto found = std::find_if(property.Names.begin(), property.Names.end(),
                                            [&](const char* name) { return member == name; });
            if (found == property.Names.end())
                return std::nullopt;
            bits |= std::int64_t{1} << (found - property.Names.begin());
        }
        number = bits;
        break;
    }
    case EStreamType::IntegerList: {
        if (value.Kind != EStreamValue::List)
            return std::nullopt;
        std::vector<std::int32_t> list;
        for (const CStreamValue& item : value.Items) {
            // The limits apply to each item, and before the narrowing cast. With the default
            // limits, which are those of 32 bits, the cast cannot lose anything; one item outside
            // them rejects the whole list.
            if (!item.IsInteger() || !InRange(item.Integer, property))
                return std::nullopt;
            list.push_back(static_cast<std::int32_t>(item.Integer));
        }
        return CPropertyValue::OfList(std::move(list));
    }
    case EStreamType::Component:
        if (value.Kind == EStreamValue::Ident)
            return CPropertyValue::OfText(value.Text);
        // Nil becomes an empty text, which WriteValue turns back into nil.
        if (value.Kind == EStreamValue::Nil)
            return CPropertyValue::OfText(std::string());
        return std::nullopt;
    }
    // The one range check for all numeric types, including numbers that came from an identifier or
    // a set.
    if (!number || !InRange(*number, property))
        return std::nullopt;
    return CPropertyValue::Of(*number);
}

void WriteValue(CComponentWriter& writer, const CStreamProperty& property, const CPropertyValue& value)
{
    // Prefers a name and falls back to the number: -2147483633 is written as clBtnFace, 0x123456
    // as an integer.
    auto namedOrInteger = [&](std::span<const NamedValue> table) {
        if (const std::optional<std::string> name = FindName(table, value.Integer))
            writer.WriteIdent(*name);
        else
            writer.WriteInteger(value.Integer);
    };
    switch (property.Type) {
    case EStreamType::Integer:
        writer.WriteInteger(value.Integer);
        break;
    case EStreamType::Boolean:
        writer.WriteBoolean(value.Integer != 0);
        break;
    case EStreamType::Text:
        writer.WriteString(value.Text);
        break;
    case EStreamType::Enumeration:
        if (value.Integer < 0 || value.Integer >= static_cast<std::int64_t>(property.Names.size()))
            writer.WriteInteger(value.Integer);
        else
            writer.WriteIdent(property.Names[static_cast<std::size_t>(value.Integer)]);
        break;
    case EStreamType::Colour:
        namedOrInteger(kColours);
        break;
    case EStreamType::Cursor:
        namedOrInteger(kCursors);
        break;
    case EStreamType::Charset:
        namedOrInteger(kCharsets);
        break;
    case EStreamType::Set: {
        std::vector<std::string> members;
        // Walks the bits from the lowest, so members come out in the order of Names whatever order
        // they were read in: 5 with the font styles gives fsBold, fsUnderline.
        for (std::size_t bit = 0; bit < property.Names.size(); ++bit) {
            if ((value.Integer >> bit) & 1)
                members.emplace_back(property.Names[bit]);
        }
        writer.WriteSet(members);
        break;
    }
    case EStreamType::IntegerList:
        writer.WriteIntegerList(value.List);
        break;
    case EStreamType::Component:
        if (value.Text.empty())
            writer.WriteNil();
        else
            writer.WriteIdent(value.Text);
        break;
    }
}

} // namespace

// The order of the tests matters: the stored rule can suppress a property outright, and only then
// do the defaults decide.
bool CStreamProperty::IsWritten(const QObject& object) const
{
    if (Stored && !Stored(object))
        return false;
    if (!StreamDefault)
        return true;
    // With a stream default of 0 and a constructor value of 5, an object holding 0 must still be
    // written; if it were left out, reading would leave the new object at 5.
    if (Initial && *Initial != *StreamDefault)
        return true;
    return Get(object) != *StreamDefault;
}

// Like the other setters of a row, returns the row itself so that calls can be chained. On a
// temporary row the reference lasts only to the end of the full expression, so copy the row there,
// as push_back does.
CStreamProperty& CStreamProperty::WithDefault(CPropertyValue value)
{
    StreamDefault = std::move(value);
    return *this;
}

CStreamProperty& CStreamProperty::WithInitial(CPropertyValue value)
{
    Initial = std::move(value);
    return *this;
}

CStreamProperty& CStreamProperty::StoredWhen(std::function<bool(const QObject&)> stored)
{
    Stored = std::move(stored);
    return *this;
}

// Replaces any earlier stored rule, and a later StoredWhen would replace this one. Only writing is
// affected: ReadComponent does not consult the rule and still accepts the property from a stream.
CStreamProperty& CStreamProperty::Never()
{
    Stored = [](const QObject&) { return false; };
    return *this;
}

// Enforced when a value is read; WriteValue does not look at the limits. For an integer list they
// bound each item, not the length.
CStreamProperty& CStreamProperty::Range(std::int64_t min, std::int64_t max)
{
    Min = min;
    Max = max;
    return *this;
}

// The pointer refers into Properties and is valid only while that vector is left unchanged. Null
// means the class has no such property.
const CStreamProperty* CStreamClass::Find(const std::string& name) const
{
    for (const CStreamProperty& property : Properties) {
        if (property.Name == name)
            return &property;
    }
    return nullptr;
}

// Copies this class's rows, so the base table stays as it was and later changes to it do not reach
// the derived one. An own row does not replace an inherited one of the same name: Find would
// return the inherited row.
CStreamClass CStreamClass::Derived(std::string className, int tag, std::vector<CStreamProperty> own) const
{
    CStreamClass derived{std::move(className), tag, Properties};
    for (CStreamProperty& property : own)
        derived.Properties.push_back(std::move(property));
    return derived;
}

void WriteComponent(CComponentWriter& writer, const QObject& object, const CStreamClass& streamClass,
                    const std::function<void(CComponentWriter&)>& trailing)
{
    writer.WriteSignature();
    writer.WriteComponentHeader(streamClass.ClassName, std::string());
    for (const CStreamProperty& property : streamClass.Properties) {
        if (!property.IsWritten(object))
            continue;
        writer.WritePropertyName(property.Name);
        WriteValue(writer, property, property.Get(object));
    }
    // The first end closes the property list, the second the empty list of children. ReadComponent
    // relies on both, and trailing data must come after them.
    writer.WriteEnd();
    writer.WriteEnd();
    if (trailing)
        trailing(writer);
}

void ReadComponent(CComponentReader& reader, QObject& object, const CStreamClass& streamClass)
{
    reader.ReadSignature();
    std::string className;
    std::string name;
    reader.ReadComponentHeader(className, name);
    // An empty name is the end of the property list. Values are set as they are read, so when a
    // later property throws, the object keeps those already set.
    for (std::string property = reader.ReadPropertyName(); !property.empty(); property = reader.ReadPropertyName()) {
        const CStreamProperty* row = streamClass.Find(property);
        if (row == nullptr)
            throw EReadError("Error reading " + streamClass.ClassName + "." + property + ": Property " + property
                             + " does not exist");
        // Converted and checked in full before the setter runs, so a rejected value never reaches
        // the object.
        const std::optional<CPropertyValue> value = Convert(reader.ReadValue(), *row);
        if (!value)
            InvalidValue(streamClass.ClassName, property);
        row->Set(object, *value);
    }
    // Moves the reader past the children, so it does not stop at the end of the properties.
    reader.SkipChildren();
}

std::optional<std::int64_t> IdentToColour(const std::string& ident)
{
    return FindValue(kColours, ident);
}

// Gives none for a colour without a name; callers then need the number itself.
std::optional<std::string> ColourToIdent(std::int64_t colour)
{
    return FindName(kColours, colour);
}

std::optional<std::int64_t> IdentToCursor(const std::string& ident)
{
    return FindValue(kCursors, ident);
}

// For -22 this gives crSizeAll, though IdentToCursor accepts crSize as well.
std::optional<std::string> CursorToIdent(std::int64_t cursor)
{
    return FindName(kCursors, cursor);
}

std::optional<std::int64_t> IdentToCharset(const std::string& ident)
{
    return FindValue(kCharsets, ident);
}

// None is an ordinary result here, as many numbers from 0 to 255 have no name, 3 for example.
std::optional<std::string> CharsetToIdent(std::int64_t charset)
{
    return FindName(kCharsets, charset);
}

#pragma once

#include "platform/exception.h"

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

// The binary component stream that carries a gauge in layout files and on the
// clipboard, as the original platform's component writer produced it:
//   "TPF0", an optional flag byte 0xF0-0xFF (with a child position when its
//   bit 2 is set), the class name and the component name as short strings
//   (a length byte and the bytes), the properties, a 0, the child components
//   in the same form without the signature, a 0.
// A property is its name as a short string (sub-properties dotted,
// "Font.Name") and a value: one kind byte and the kind's data, integers
// little-endian.

// The kind byte of a value.
enum class EStreamValue : std::uint8_t {
    Null = 0,        // ends a list, a set, a collection
    List = 1,        // values up to Null
    Int8 = 2,
    Int16 = 3,
    Int32 = 4,
    Extended = 5,    // 10-byte float
    String = 6,      // length byte, 8-bit text
    Ident = 7,       // length byte, identifier
    False = 8,
    True = 9,
    Binary = 10,     // int32 length, bytes
    Set = 11,        // short strings up to an empty one
    LString = 12,    // int32 length, 8-bit text
    Nil = 13,
    Collection = 14, // items (an optional order value, List, properties, Null) up to Null
    Single = 15,     // 4-byte float
    Currency = 16,   // 8 bytes
    Date = 17,       // 8-byte float
    WString = 18,    // int32 count of UTF-16 units, the units
    Int64 = 19,
    Utf8String = 20, // int32 length, UTF-8 bytes
    Double = 21,     // 8-byte float
};

// A stream that cannot be read into the component: a property its class does
// not have, a value of the wrong kind, a broken structure.
class EReadError : public Exception {
public:
    explicit EReadError(const std::string& message) : Exception(message) {}
};

// One value as read, of any kind.
struct CStreamValue {
    EStreamValue Kind = EStreamValue::Null;
    std::int64_t Integer = 0;            // integer kinds
    double Real = 0.0;                   // float kinds, currency
    std::string Text;                    // strings (8-bit), identifiers, binary bytes
    std::vector<std::string> Names;      // a set's members
    std::vector<CStreamValue> Items;     // a list's values

    bool IsInteger() const;
    bool IsString() const;
};

// Reads a component stream from a stream of known size. Every length is
// checked against the bytes left, so a short or lying stream raises
// EFileFormat ("File format not valid") instead of reading on; lists, sets,
// collections and child components nest at most 16 deep.
class CComponentReader {
public:
    static constexpr int kMaxDepth = 16;

    // From the stream's current position to its end.
    explicit CComponentReader(std::istream& in);

    std::int64_t BytesLeft() const { return m_left; }
    // False at the end of the stream.
    bool PeekByte(std::uint8_t& byte);
    std::uint8_t ReadByte();
    std::string ReadBytes(std::int64_t count);
    std::int32_t ReadInt32();
    std::int16_t ReadInt16();
    std::string ReadShortString();

    // "TPF0"; anything else raises EReadError.
    void ReadSignature();
    // The flag byte if any (with its child position), the class and the
    // component name.
    void ReadComponentHeader(std::string& className, std::string& name);
    // A property name, or empty at the end of the properties (or children).
    std::string ReadPropertyName();
    CStreamValue ReadValue();
    // The rest of the component after its properties' end: every child
    // component, read and dropped, and the end of the list.
    void SkipChildren();
    // A string value when the next bytes are one whose length fits in what
    // is left; otherwise false, with nothing read.
    bool ReadStringIfThere(std::string& text);

private:
    // True, with the end read, when the next byte ends a list; the end of
    // the stream instead raises EFileFormat.
    bool AtListEnd();
    // Up to count bytes from here, without reading them.
    std::string PeekBytes(std::int64_t count);
    CStreamValue ReadValue(int depth);
    void ReadValueData(CStreamValue& value, int depth);
    void SkipComponent(int depth);
    void CheckDepth(int depth) const;

    std::istream& m_in;
    std::int64_t m_left;
};

// Writes the canonical form of the stream into a byte buffer: no flag byte,
// integers in the smallest of the kinds Int8, Int16 and Int32 (Int64 above),
// 8-bit texts as String, or LString above 255 bytes.
class CComponentWriter {
public:
    const std::string& Bytes() const { return m_bytes; }
    std::string& Bytes() { return m_bytes; }

    void WriteSignature();
    void WriteComponentHeader(const std::string& className, const std::string& name);
    void WriteShortString(const std::string& text);
    void WritePropertyName(const std::string& name) { WriteShortString(name); }
    void WriteEnd();
    void WriteInteger(std::int64_t value);
    void WriteBoolean(bool value);
    void WriteString(const std::string& text);
    void WriteIdent(const std::string& ident);
    void WriteSet(const std::vector<std::string>& names);
    void WriteIntegerList(const std::vector<std::int32_t>& values);
    void WriteNil();
    void WriteInt32(std::int32_t value);

private:
    void Byte(std::uint8_t byte) { m_bytes.push_back(static_cast<char>(byte)); }
    void Little(std::uint64_t value, int bytes);

    std::string m_bytes;
};

/*
 * Reads and writes a tagged binary format of nested components: a header with class name and name,
 * properties closed by an empty name, then children closed by a zero byte. Each value opens with a
 * kind byte that decides how the rest is read. The reader keeps the number of unread bytes in
 * m_left and checks lengths against it before allocating, and it throws on truncated or malformed
 * data. The writer appends the same layout to m_bytes and does not check the order of calls, so
 * the caller must write headers, values and end marks in stream order. Numbers are little-endian
 * on both sides.
 */
#include "telemetry/gauges/component_stream.h"

#include "foundation/file_exceptions.h"
#include "platform/ansi_text.h"

#include <QString>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr char kSignature[] = "TPF0";

// Counts the bytes from the current position to the end, not the whole stream, and puts the
// position back. A stream that cannot tell its position counts as empty.
std::int64_t StreamSize(std::istream& in)
{
    const std::istream::pos_type here = in.tellg();
    if (here == std::istream::pos_type(-1))
        return 0;
    in.seekg(0, std::ios::end);
    const std::istream::pos_type end = in.tellg();
    in.seekg(here);
    return end == std::istream::pos_type(-1) ? 0 : static_cast<std::int64_t>(end - here);
}

std::uint64_t LittleValue(const std::string& bytes)
{
    std::uint64_t value = 0;
    // Goes from the last byte to the first, so the bytes 34 12 (hex) give 0x1234 on any machine.
    // At most 8 bytes fit.
    for (std::size_t i = bytes.size(); i > 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[i - 1]);
    return value;
}

// The 80-bit float: sign and 15-bit exponent, then a 64-bit mantissa with its
// integer bit.
double ExtendedToDouble(const std::string& bytes)
{
    const std::uint64_t mantissa = LittleValue(bytes.substr(0, 8));
    const unsigned top = static_cast<std::uint8_t>(bytes[8]) | (static_cast<std::uint8_t>(bytes[9]) << 8);
    const int exponent = static_cast<int>(top & 0x7FFF);
    const double sign = (top & 0x8000) != 0 ? -1.0 : 1.0;
    // The multiplication keeps the sign of a negative zero.
    if (exponent == 0 && mantissa == 0)
        return 0.0 * sign;
    if (exponent == 0x7FFF)
        return sign * std::numeric_limits<double>::infinity();
    // 16383 is the exponent bias, and 63 accounts for the mantissa being taken as a whole number.
    // For 1.0 the exponent is 16383 and the mantissa 2^63, so the result is 2^63 · 2^-63 = 1.
    return sign * std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
}

} // namespace

bool CStreamValue::IsInteger() const
{
    return Kind == EStreamValue::Int8 || Kind == EStreamValue::Int16 || Kind == EStreamValue::Int32
        || Kind == EStreamValue::Int64;
}

bool CStreamValue::IsString() const
{
    return Kind == EStreamValue::String || Kind == EStreamValue::LString || Kind == EStreamValue::WString
        || Kind == EStreamValue::Utf8String;
}

// The reader keeps a reference, so the stream must outlive it. Reading starts at the stream's
// current position, which allows other data in front.
CComponentReader::CComponentReader(std::istream& in) : m_in(in), m_left(StreamSize(in)) {}

// Reports the end by returning false instead of throwing, and leaves m_left unchanged.
bool CComponentReader::PeekByte(std::uint8_t& byte)
{
    if (m_left <= 0)
        return false;
    const int c = m_in.peek();
    if (c == std::char_traits<char>::eof())
        return false;
    byte = static_cast<std::uint8_t>(c);
    return true;
}

// All consuming reads pass through here, the one place where m_left goes down. Reading the stream
// directly elsewhere would put the count out of step.
std::string CComponentReader::ReadBytes(std::int64_t count)
{
    // Tested before the allocation, so a negative or huge length from a damaged stream throws
    // instead of requesting that much memory.
    if (count < 0 || count > m_left)
        throw EFileFormat();
    std::string bytes(static_cast<std::size_t>(count), '\0');
    if (count > 0 && !m_in.read(bytes.data(), static_cast<std::streamsize>(count)))
        throw EFileFormat();
    m_left -= count;
    return bytes;
}

std::uint8_t CComponentReader::ReadByte()
{
    return static_cast<std::uint8_t>(ReadBytes(1)[0]);
}

std::int32_t CComponentReader::ReadInt32()
{
    // The step through the unsigned type keeps the bit pattern: four bytes FF give -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(LittleValue(ReadBytes(4))));
}

std::int16_t CComponentReader::ReadInt16()
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(LittleValue(ReadBytes(2))));
}

// One length byte, then that many characters. A zero length gives an empty string, which the
// callers take as an end mark.
std::string CComponentReader::ReadShortString()
{
    return ReadBytes(ReadByte());
}

void CComponentReader::ReadSignature()
{
    if (ReadBytes(4) != kSignature)
        throw EReadError("Invalid stream format");
}

void CComponentReader::ReadComponentHeader(std::string& className, std::string& name)
{
    std::uint8_t first = 0;
    if (!PeekByte(first))
        throw EFileFormat();
    // Only peeked at first: a byte from 0xF0 up is a flag byte, while a lower one is already the
    // length of the class name and must stay for ReadShortString.
    if ((first & 0xF0) == 0xF0) {
        ReadByte();
        // The child position of an inherited or inline component.
        if ((first & 0x02) != 0) {
            // The position is read only to get past it; its value is dropped.
            const CStreamValue position = ReadValue();
            if (!position.IsInteger())
                throw EReadError("Invalid stream format");
        }
    }
    className = ReadShortString();
    name = ReadShortString();
}

std::string CComponentReader::ReadPropertyName()
{
    return ReadShortString();
}

CStreamValue CComponentReader::ReadValue()
{
    return ReadValue(0);
}

// Lists, collections and components recurse, so without this limit a damaged stream could exhaust
// the stack. A depth of exactly kMaxDepth still passes.
void CComponentReader::CheckDepth(int depth) const
{
    if (depth > kMaxDepth)
        throw EReadError("Stream nests too deep");
}

CStreamValue CComponentReader::ReadValue(int depth)
{
    CStreamValue value;
    const std::uint8_t kind = ReadByte();
    // An unknown kind has no known length, so there is no way to find the next value and reading
    // must stop.
    if (kind > static_cast<std::uint8_t>(EStreamValue::Double))
        throw EReadError("Invalid stream format");
    value.Kind = static_cast<EStreamValue>(kind);
    ReadValueData(value, depth);
    return value;
}

// Each kind must consume exactly its own bytes, even where the caller drops the value, because a
// wrong count would shift everything that follows.
void CComponentReader::ReadValueData(CStreamValue& value, int depth)
{
    switch (value.Kind) {
    case EStreamValue::Null:
    case EStreamValue::False:
    case EStreamValue::True:
    case EStreamValue::Nil:
        value.Integer = value.Kind == EStreamValue::True ? 1 : 0;
        break;
    case EStreamValue::List:
        CheckDepth(depth + 1);
        while (!AtListEnd())
            value.Items.push_back(ReadValue(depth + 1));
        break;
    case EStreamValue::Int8:
        value.Integer = static_cast<std::int8_t>(ReadByte());
        break;
    case EStreamValue::Int16:
        value.Integer = ReadInt16();
        break;
    case EStreamValue::Int32:
        value.Integer = ReadInt32();
        break;
    case EStreamValue::Int64:
        value.Integer = static_cast<std::int64_t>(LittleValue(ReadBytes(8)));
        break;
    case EStreamValue::Extended:
        value.Real = ExtendedToDouble(ReadBytes(10));
        break;
    case EStreamValue::Single:
        value.Real = std::bit_cast<float>(static_cast<std::uint32_t>(LittleValue(ReadBytes(4))));
        break;
    case EStreamValue::Double:
    case EStreamValue::Date:
        value.Real = std::bit_cast<double>(LittleValue(ReadBytes(8)));
        break;
    case EStreamValue::Currency:
        // Fixed point with four decimals: a stored 12345 is 1.2345.
        value.Real = static_cast<double>(static_cast<std::int64_t>(LittleValue(ReadBytes(8)))) / 10000.0;
        break;
    case EStreamValue::String:
    case EStreamValue::Ident:
        value.Text = ReadShortString();
        break;
    case EStreamValue::Binary:
    case EStreamValue::LString:
        // A negative length needs no test here, as ReadBytes rejects it.
        value.Text = ReadBytes(ReadInt32());
        break;
    case EStreamValue::Utf8String:
        // Text is ANSI for all string kinds, so the Unicode kinds are converted on reading.
        value.Text = UnicodeToAnsi(QString::fromUtf8(ReadBytes(ReadInt32())));
        break;
    case EStreamValue::WString: {
        const std::int32_t units = ReadInt32();
        // The length counts 16-bit units, so it is compared with half the bytes left before
        // anything is allocated.
        if (units < 0 || units > m_left / 2)
            throw EFileFormat();
        const std::string bytes = ReadBytes(static_cast<std::int64_t>(units) * 2);
        std::u16string text(static_cast<std::size_t>(units), u'\0');
        // Joined low byte first, so the result does not depend on the machine's byte order.
        for (std::size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char16_t>(static_cast<std::uint8_t>(bytes[2 * i])
                                            | (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
        value.Text = UnicodeToAnsi(QString::fromStdU16String(text));
        break;
    }
    case EStreamValue::Set:
        for (std::string name = ReadShortString(); !name.empty(); name = ReadShortString())
            value.Names.push_back(name);
        break;
    // Collections are parsed only to get past them: nothing of their items is kept in the value.
    case EStreamValue::Collection:
        CheckDepth(depth + 1);
        while (!AtListEnd()) {
            std::uint8_t next = 0;
            // Cannot fail here, since AtListEnd has just seen a byte that is not zero.
            PeekByte(next);
            // An item may open with its order value.
            if (next == static_cast<std::uint8_t>(EStreamValue::Int8)
                || next == static_cast<std::uint8_t>(EStreamValue::Int16)
                || next == static_cast<std::uint8_t>(EStreamValue::Int32))
                ReadValue(depth + 1);
            // An item opens with the list kind but holds name and value pairs up to an empty name,
            // so ReadValue could not read it as an ordinary list.
            if (ReadByte() != static_cast<std::uint8_t>(EStreamValue::List))
                throw EReadError("Invalid stream format");
            for (std::string name = ReadPropertyName(); !name.empty(); name = ReadPropertyName())
                ReadValue(depth + 1);
        }
        break;
    }
}

// Consumes the zero byte when it returns true and nothing otherwise. A caller must therefore not
// test again after true, or it would examine the byte after the list.
bool CComponentReader::AtListEnd()
{
    std::uint8_t next = 0;
    if (!PeekByte(next))
        throw EFileFormat();
    if (next != 0)
        return false;
    ReadByte();
    return true;
}

// To be called once the component's properties, including their closing empty name, have been
// read. It also consumes the mark that ends the children.
void CComponentReader::SkipChildren()
{
    while (!AtListEnd())
        SkipComponent(1);
}

std::string CComponentReader::PeekBytes(std::int64_t count)
{
    count = std::min(count, m_left);
    const std::istream::pos_type here = m_in.tellg();
    std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)), '\0');
    m_in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(m_in.gcount()));
    // A read that hits the end sets the stream's error flags, and seeking back would fail until
    // they are cleared. m_left stays as it was because the position is restored.
    m_in.clear();
    m_in.seekg(here);
    return bytes;
}

// Consumes nothing unless a complete string value lies ahead, so on false the caller can go on
// reading from the same place.
bool CComponentReader::ReadStringIfThere(std::string& text)
{
    // Five bytes cover the kind and a four-byte length, the longest string head. Fewer may come
    // back near the end, and a short string needs only two.
    const std::string head = PeekBytes(5);
    if (head.empty())
        return false;
    const auto kind = static_cast<EStreamValue>(static_cast<std::uint8_t>(head[0]));
    std::int64_t needed = 0;
    if (kind == EStreamValue::String) {
        if (head.size() < 2)
            return false;
        // Kind byte, length byte and the text: three characters need 5 bytes.
        needed = 2 + static_cast<std::uint8_t>(head[1]);
    } else if (kind == EStreamValue::LString || kind == EStreamValue::Utf8String || kind == EStreamValue::WString) {
        if (head.size() < 5)
            return false;
        const std::int64_t length = static_cast<std::int32_t>(static_cast<std::uint32_t>(LittleValue(head.substr(1, 4))));
        if (length < 0)
            return false;
        // Wide strings take two bytes per unit, so 10 units need 25 bytes. The length is 64 bits
        // wide, so doubling cannot overflow.
        needed = 5 + (kind == EStreamValue::WString ? 2 * length : length);
    } else {
        return false;
    }
    if (needed > m_left)
        return false;
    // The head was only peeked at, so ReadValue starts again from the kind byte.
    text = ReadValue().Text;
    return true;
}

// Components carry no total size, so skipping one means parsing all its properties and children.
// Values continue from the component's depth, which makes one limit cover both kinds of nesting.
void CComponentReader::SkipComponent(int depth)
{
    CheckDepth(depth);
    std::string className;
    std::string name;
    ReadComponentHeader(className, name);
    for (std::string property = ReadPropertyName(); !property.empty(); property = ReadPropertyName())
        ReadValue(depth);
    while (!AtListEnd())
        SkipComponent(depth + 1);
}

// Lowest byte first: 0x1234 in 2 bytes gives 34 12. A negative number arrives as its two's
// complement, and its low bytes read back as the same value.
void CComponentWriter::Little(std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        Byte(static_cast<std::uint8_t>(value >> (8 * i)));
}

void CComponentWriter::WriteSignature()
{
    m_bytes.append(kSignature, 4);
}

// Writes no flag byte, so the header starts directly with the length of the class name.
void CComponentWriter::WriteComponentHeader(const std::string& className, const std::string& name)
{
    WriteShortString(className);
    WriteShortString(name);
}

void CComponentWriter::WriteShortString(const std::string& text)
{
    // Names and identifiers of this program are short; a longer one is a fault.
    if (text.size() > 255)
        throw EReadError("Identifier too long: " + text.substr(0, 32));
    Byte(static_cast<std::uint8_t>(text.size()));
    m_bytes += text;
}

// One zero byte closes properties, children, lists and sets alike, since an empty name is also
// just a zero length byte.
void CComponentWriter::WriteEnd()
{
    Byte(0);
}

// Picks the narrowest kind that holds the value: 127 takes Int8, 128 Int16 and 40000 Int32. The
// reader puts all of them into the same 64-bit field.
void CComponentWriter::WriteInteger(std::int64_t value)
{
    if (value >= -128 && value <= 127) {
        Byte(static_cast<std::uint8_t>(EStreamValue::Int8));
        Little(static_cast<std::uint64_t>(value), 1);
    } else if (value >= -32768 && value <= 32767) {
        Byte(static_cast<std::uint8_t>(EStreamValue::Int16));
        Little(static_cast<std::uint64_t>(value), 2);
    } else if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max()) {
        Byte(static_cast<std::uint8_t>(EStreamValue::Int32));
        Little(static_cast<std::uint64_t>(value), 4);
    } else {
        Byte(static_cast<std::uint8_t>(EStreamValue::Int64));
        Little(static_cast<std::uint64_t>(value), 8);
    }
}

void CComponentWriter::WriteBoolean(bool value)
{
    Byte(static_cast<std::uint8_t>(value ? EStreamValue::True : EStreamValue::False));
}

void CComponentWriter::WriteString(const std::string& text)
{
    // 255 is the most a single length byte can hold; from 256 characters on, the long form with a
    // four-byte length is used.
    if (text.size() <= 255) {
        Byte(static_cast<std::uint8_t>(EStreamValue::String));
        WriteShortString(text);
        return;
    }
    Byte(static_cast<std::uint8_t>(EStreamValue::LString));
    WriteInt32(static_cast<std::int32_t>(text.size()));
    m_bytes += text;
}

void CComponentWriter::WriteIdent(const std::string& ident)
{
    Byte(static_cast<std::uint8_t>(EStreamValue::Ident));
    WriteShortString(ident);
}

void CComponentWriter::WriteSet(const std::vector<std::string>& names)
{
    Byte(static_cast<std::uint8_t>(EStreamValue::Set));
    // The names must not be empty, as an empty one would read back as the end of the set.
    for (const std::string& name : names)
        WriteShortString(name);
    WriteEnd();
}

void CComponentWriter::WriteIntegerList(const std::vector<std::int32_t>& values)
{
    Byte(static_cast<std::uint8_t>(EStreamValue::List));
    // Each item carries its own kind, so widths may mix: 5 and 300 become an Int8 and an Int16.
    for (const std::int32_t value : values)
        WriteInteger(value);
    WriteEnd();
}

void CComponentWriter::WriteNil()
{
    Byte(static_cast<std::uint8_t>(EStreamValue::Nil));
}

// A bare number without a kind byte, used for lengths; WriteInteger writes a complete value.
void CComponentWriter::WriteInt32(std::int32_t value)
{
    Little(static_cast<std::uint32_t>(value), 4);
}

#include "foundation/stream_io.h"

#include "foundation/file_exceptions.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

void PutBytes(std::ostream& stream, const void* data, std::size_t count)
{
    if (count == 0)
        return;
    std::streambuf* buffer = stream.rdbuf();
    const auto wanted = static_cast<std::streamsize>(count);
    if (buffer == nullptr || buffer->sputn(static_cast<const char*>(data), wanted) != wanted)
        throw EFileWrite();
}

void GetBytes(std::istream& stream, void* data, std::size_t count)
{
    if (count == 0)
        return;
    std::streambuf* buffer = stream.rdbuf();
    const auto wanted = static_cast<std::streamsize>(count);
    if (buffer == nullptr || buffer->sgetn(static_cast<char*>(data), wanted) != wanted)
        throw EFileFormat();
}

template <typename U>
void PutLittleEndian(std::ostream& stream, U value)
{
    unsigned char bytes[sizeof(U)];
    for (std::size_t i = 0; i < sizeof(U); ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    PutBytes(stream, bytes, sizeof(U));
}

template <typename U>
U GetLittleEndian(std::istream& stream)
{
    unsigned char bytes[sizeof(U)];
    GetBytes(stream, bytes, sizeof(U));
    U value = 0;
    for (std::size_t i = 0; i < sizeof(U); ++i)
        value = static_cast<U>(value | (static_cast<U>(bytes[i]) << (8 * i)));
    return value;
}

} // namespace

std::ostream& WriteStreamByte(std::ostream& stream, char value)
{
    PutLittleEndian(stream, static_cast<std::uint8_t>(value));
    return stream;
}

std::ostream& WriteStreamUByte(std::ostream& stream, unsigned char value)
{
    PutLittleEndian(stream, static_cast<std::uint8_t>(value));
    return stream;
}

std::ostream& WriteStreamShort(std::ostream& stream, std::int16_t value)
{
    PutLittleEndian(stream, static_cast<std::uint16_t>(value));
    return stream;
}

std::ostream& WriteStreamUShort(std::ostream& stream, std::uint16_t value)
{
    PutLittleEndian(stream, value);
    return stream;
}

std::ostream& WriteStreamInt(std::ostream& stream, std::int32_t value)
{
    PutLittleEndian(stream, static_cast<std::uint32_t>(value));
    return stream;
}

std::ostream& WriteStreamLong(std::ostream& stream, long value)
{
    // The files hold 32 bits; a wider value would come back as another number.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        throw EFileWrite();
    PutLittleEndian(stream, static_cast<std::uint32_t>(static_cast<std::int32_t>(value)));
    return stream;
}

std::ostream& WriteStreamDWord(std::ostream& stream, std::uint32_t value)
{
    PutLittleEndian(stream, value);
    return stream;
}

std::ostream& WriteStreamDouble(std::ostream& stream, double value)
{
    static_assert(sizeof(double) == 8 && std::numeric_limits<double>::is_iec559);
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutLittleEndian(stream, bits);
    return stream;
}

std::ostream& WriteStreamBlock(std::ostream& stream, const void* data, std::size_t count)
{
    PutBytes(stream, data, count);
    return stream;
}

std::ostream& WriteStreamString(std::ostream& stream, const std::string& text)
{
    if (text.size() > kMaxStreamStringLength)
        throw EFileWrite();
    WriteStreamLong(stream, static_cast<long>(text.size()));
    PutBytes(stream, text.data(), text.size());
    return stream;
}

std::istream& ReadStreamByte(std::istream& stream, char& value)
{
    value = static_cast<char>(GetLittleEndian<std::uint8_t>(stream));
    return stream;
}

std::istream& ReadStreamUByte(std::istream& stream, unsigned char& value)
{
    value = GetLittleEndian<std::uint8_t>(stream);
    return stream;
}

std::istream& ReadStreamWord(std::int16_t& value, std::istream& stream)
{
    value = static_cast<std::int16_t>(GetLittleEndian<std::uint16_t>(stream));
    return stream;
}

std::istream& ReadStreamShort(std::istream& stream, std::int16_t& value)
{
    return ReadStreamWord(value, stream);
}

std::istream& ReadStreamUShort(std::istream& stream, std::uint16_t& value)
{
    value = GetLittleEndian<std::uint16_t>(stream);
    return stream;
}

std::istream& ReadStreamInt(std::istream& stream, std::int32_t& value)
{
    value = static_cast<std::int32_t>(GetLittleEndian<std::uint32_t>(stream));
    return stream;
}

std::istream& ReadStreamLong(std::istream& stream, long& value)
{
    value = static_cast<std::int32_t>(GetLittleEndian<std::uint32_t>(stream));
    return stream;
}

std::istream& ReadStreamDWord(std::istream& stream, std::uint32_t& value)
{
    value = GetLittleEndian<std::uint32_t>(stream);
    return stream;
}

std::istream& ReadStreamDouble(std::istream& stream, double& value)
{
    const auto bits = GetLittleEndian<std::uint64_t>(stream);
    std::memcpy(&value, &bits, sizeof value);
    return stream;
}

std::istream& ReadStreamBlock(std::istream& stream, void* buffer, std::size_t count)
{
    GetBytes(stream, buffer, count);
    return stream;
}

std::istream& ReadStreamString(std::istream& stream, std::string& text)
{
    long count = 0;
    ReadStreamLong(stream, count);
    const auto length = static_cast<std::uint32_t>(count);
    if (length > kMaxStreamStringLength)
        throw EFileFormat();
    text.assign(length, '\0');
    GetBytes(stream, text.data(), length);
    return stream;
}

std::ostream& WriteTextStreamString(std::ostream& stream, const std::string& text)
{
    // Member calls: the free operators of this unit would take over otherwise.
    stream.operator<<(static_cast<long long>(text.size()));
    stream.put('\n').flush();
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    stream.put('\n').flush();
    if (!stream)
        throw EFileWrite();
    return stream;
}

std::istream& ReadTextStreamString(std::istream& stream, std::string& text)
{
    using Traits = std::istream::traits_type;
    long long count = 0;
    stream.operator>>(count);
    if (!stream || count < 0)
        throw EFileFormat();
    if (Traits::eq_int_type(stream.get(), Traits::eof()))
        throw EFileFormat();
    // Read in pieces so that a count far beyond the stream's content never
    // turns into one huge allocation.
    std::string read;
    if (count > 0) {
        constexpr long long kPiece = 64 * 1024;
        while (static_cast<long long>(read.size()) < count) {
            const auto piece = std::min(kPiece, count - static_cast<long long>(read.size()));
            const auto start = read.size();
            read.resize(start + static_cast<std::size_t>(piece));
            stream.read(read.data() + start, piece);
            if (stream.gcount() != piece)
                throw EFileFormat();
        }
    }
    if (Traits::eq_int_type(stream.get(), Traits::eof()))
        throw EFileFormat();
    if (count > 0)
        text = std::move(read);
    return stream;
}

namespace binary_stream {

std::ostream& operator<<(std::ostream& stream, char value) { return WriteStreamByte(stream, value); }
std::ostream& operator<<(std::ostream& stream, unsigned char value) { return WriteStreamUByte(stream, value); }
std::ostream& operator<<(std::ostream& stream, const std::string& text) { return WriteStreamString(stream, text); }

std::istream& operator>>(std::istream& stream, char& value) { return ReadStreamByte(stream, value); }
std::istream& operator>>(std::istream& stream, unsigned char& value) { return ReadStreamUByte(stream, value); }
std::istream& operator>>(std::istream& stream, std::string& text) { return ReadStreamString(stream, text); }

} // namespace binary_stream

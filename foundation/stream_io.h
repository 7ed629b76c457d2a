#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

// Binary values on std::ostream / std::istream (opened in binary mode):
// little-endian, exactly as wide as the type says, straight through the stream
// buffer so the stream's flags and formatting play no part. A short write
// raises EFileWrite, a short read EFileFormat (foundation/file_exceptions.h).
//
// Counted strings: int32 byte count, then the bytes, no terminator; at most
// kMaxStreamStringLength bytes both ways.
//
// Operators: the char, unsigned char and std::string writes and reads are
// also operator<< / operator>> in namespace binary_stream, so a format can be
// one chain where a binary reader or writer brings them in (a block-scope
// `using binary_stream::operator<<;` finds them before any other operator).
// Everywhere else `out << text` stays formatted text, whatever includes this
// header. The other types have no operators here: std::ostream and
// std::istream already have member operators for them, and a free overload
// would make every `out << 5` ambiguous. For those types call the named
// functions.

constexpr std::uint32_t kMaxStreamStringLength = 10240;

std::ostream& WriteStreamByte(std::ostream& stream, char value);
std::ostream& WriteStreamUByte(std::ostream& stream, unsigned char value);
std::ostream& WriteStreamShort(std::ostream& stream, std::int16_t value);
std::ostream& WriteStreamUShort(std::ostream& stream, std::uint16_t value);
std::ostream& WriteStreamInt(std::ostream& stream, std::int32_t value);
// Four bytes whatever the host's long is; a value outside the int32 range
// raises EFileWrite before anything is written.
std::ostream& WriteStreamLong(std::ostream& stream, long value);
std::ostream& WriteStreamDWord(std::ostream& stream, std::uint32_t value);
std::ostream& WriteStreamDouble(std::ostream& stream, double value);
std::ostream& WriteStreamBlock(std::ostream& stream, const void* data, std::size_t count);
// More than kMaxStreamStringLength bytes raises EFileWrite, nothing written.
std::ostream& WriteStreamString(std::ostream& stream, const std::string& text);

std::istream& ReadStreamByte(std::istream& stream, char& value);
std::istream& ReadStreamUByte(std::istream& stream, unsigned char& value);
std::istream& ReadStreamShort(std::istream& stream, std::int16_t& value);
std::istream& ReadStreamUShort(std::istream& stream, std::uint16_t& value);
std::istream& ReadStreamInt(std::istream& stream, std::int32_t& value);
// Sign-extends the four bytes.
std::istream& ReadStreamLong(std::istream& stream, long& value);
std::istream& ReadStreamDWord(std::istream& stream, std::uint32_t& value);
std::istream& ReadStreamDouble(std::istream& stream, double& value);
// The bytes that did arrive before a short read are already in the buffer.
std::istream& ReadStreamBlock(std::istream& stream, void* buffer, std::size_t count);
// A count above kMaxStreamStringLength (or negative) raises EFileFormat and
// leaves the text unchanged.
std::istream& ReadStreamString(std::istream& stream, std::string& text);
// The raw two-byte read under ReadStreamShort (note the argument order).
std::istream& ReadStreamWord(std::int16_t& value, std::istream& stream);

// Counted strings on formatted text streams: the count in decimal, a line
// end (newline and flush), the characters, a second line end.
std::ostream& WriteTextStreamString(std::ostream& stream, const std::string& text);
// The text is assigned only for a nonzero count. A count that is negative,
// unreadable or larger than the characters the stream holds raises EFileFormat.
std::istream& ReadTextStreamString(std::istream& stream, std::string& text);

namespace binary_stream {

std::ostream& operator<<(std::ostream& stream, char value);
std::ostream& operator<<(std::ostream& stream, unsigned char value);
std::ostream& operator<<(std::ostream& stream, const std::string& text);

std::istream& operator>>(std::istream& stream, char& value);
std::istream& operator>>(std::istream& stream, unsigned char& value);
std::istream& operator>>(std::istream& stream, std::string& text);

} // namespace binary_stream

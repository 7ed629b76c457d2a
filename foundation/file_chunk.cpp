#include "foundation/file_chunk.h"

#include "foundation/file_exceptions.h"
#include "foundation/stream_io.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

void PutInt32(unsigned char* at, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(bits >> (8 * i));
}

std::int32_t GetInt32(const unsigned char* at)
{
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return static_cast<std::int32_t>(bits);
}

std::string TextUpToNul(const char* text, std::size_t size)
{
    const void* nul = std::memchr(text, '\0', size);
    return std::string(text, nul ? static_cast<const char*>(nul) - text : size);
}

} // namespace

std::string TFileChunkHeader::TagText() const
{
    return TextUpToNul(Tag, kTagChars);
}

void TFileDescriptionBlock::SetDescription(const std::string& text)
{
    std::memset(Description, 0, sizeof Description);
    std::memcpy(Description, text.data(), std::min(text.size(), kDescriptionSize - 1));
}

std::string TFileDescriptionBlock::DescriptionText() const
{
    return TextUpToNul(Description, kDescriptionSize);
}

void WriteChunkHeader(std::int32_t bodyLength, std::int32_t version, const std::string& tag, std::ostream& stream)
{
    // A length the header cannot hold would make the file unreadable.
    if (bodyLength < 0 || bodyLength > std::numeric_limits<std::int32_t>::max() - static_cast<std::int32_t>(TFileChunkHeader::kSize))
        throw EFileWrite();
    TFileChunkHeader header;
    std::memcpy(header.Tag, tag.data(), std::min(tag.size(), TFileChunkHeader::kTagChars));
    header.Version = version;
    header.Length = bodyLength + static_cast<std::int32_t>(TFileChunkHeader::kSize);
    StreamWriteChunkHeader(header, stream);
}

void WriteChunk(const void* body, std::int32_t bodyLength, std::int32_t version, const std::string& tag,
                std::ostream& stream)
{
    WriteChunkHeader(bodyLength, version, tag, stream);
    WriteStreamBlock(stream, body, static_cast<std::size_t>(bodyLength));
}

void StreamWriteChunkHeader(const TFileChunkHeader& header, std::ostream& stream)
{
    unsigned char bytes[TFileChunkHeader::kSize];
    std::memcpy(bytes, header.Tag, sizeof header.Tag);
    PutInt32(bytes + 8, header.Version);
    PutInt32(bytes + 12, header.Length);
    WriteStreamBlock(stream, bytes, sizeof bytes);
}

void ReadChunkHeader(TFileChunkHeader& header, std::istream& stream)
{
    unsigned char bytes[TFileChunkHeader::kSize];
    ReadStreamBlock(stream, bytes, sizeof bytes);
    std::memcpy(header.Tag, bytes, sizeof header.Tag);
    header.Version = GetInt32(bytes + 8);
    header.Length = GetInt32(bytes + 12);
}

void StreamWriteDescriptionBlock(const TFileDescriptionBlock& block, std::ostream& stream)
{
    unsigned char bytes[TFileDescriptionBlock::kSize];
    std::memcpy(bytes, block.Description, sizeof block.Description);
    PutInt32(bytes + 64, block.ChunkCount);
    const auto kind = static_cast<std::uint16_t>(block.FileKind);
    bytes[68] = static_cast<unsigned char>(kind);
    bytes[69] = static_cast<unsigned char>(kind >> 8);
    bytes[70] = block.EndMarker;
    std::memcpy(bytes + 71, block.Reserved, sizeof block.Reserved);
    WriteStreamBlock(stream, bytes, sizeof bytes);
}

void StreamReadDescriptionBlock(TFileDescriptionBlock& block, std::istream& stream)
{
    unsigned char bytes[TFileDescriptionBlock::kSize];
    ReadStreamBlock(stream, bytes, sizeof bytes);
    std::memcpy(block.Description, bytes, sizeof block.Description);
    block.ChunkCount = GetInt32(bytes + 64);
    block.FileKind = static_cast<std::int16_t>(bytes[68] | (bytes[69] << 8));
    block.EndMarker = bytes[70];
    std::memcpy(block.Reserved, bytes + 71, sizeof block.Reserved);
}

void CheckFileFormat(bool condition)
{
    if (!condition)
        throw EFileFormat();
}

void CheckFileVersion(bool condition)
{
    if (!condition)
        throw EFileVersion();
}

std::string ReadCountedText(int count, std::istream& stream)
{
    CheckFileFormat(count >= 0 && count <= kMaxCountedTextLength);
    char buffer[kMaxCountedTextLength + 1] = {};
    ReadStreamBlock(stream, buffer, static_cast<std::size_t>(count));
    return TextUpToNul(buffer, static_cast<std::size_t>(count));
}

void ReadCountedText(std::string& text, int count, std::istream& stream)
{
    text = ReadCountedText(count, stream);
}

// Chunk headers, description blocks and counted texts read from outside
// bytes, walked the way the program's chunked files are: a header, the
// description block, then chunks whose bodies hold counted texts. Every
// header and block read must write back to exactly the bytes it came from.
#include "foundation/file_chunk.h"
#include "foundation/stream_io.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <sstream>
#include <string>

namespace {

std::string Consumed(const std::string& bytes, std::istream& in, std::streamoff from)
{
    const std::streamoff to = in.tellg();
    KVR_FUZZ_REQUIRE(to >= from);
    return bytes.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

void CheckHeader(const TFileChunkHeader& header, const std::string& source)
{
    KVR_FUZZ_REQUIRE(header.TagText().size() <= TFileChunkHeader::kTagChars);
    std::ostringstream out(std::ios::out | std::ios::binary);
    StreamWriteChunkHeader(header, out);
    KVR_FUZZ_REQUIRE(out.str() == source);
}

void CheckBlock(const TFileDescriptionBlock& block, const std::string& source)
{
    KVR_FUZZ_REQUIRE(block.DescriptionText().size() <= TFileDescriptionBlock::kDescriptionSize);
    std::ostringstream out(std::ios::out | std::ios::binary);
    StreamWriteDescriptionBlock(block, out);
    KVR_FUZZ_REQUIRE(out.str() == source);
}

// A body of counted texts: int32 count, then that many bytes, repeated.
void ReadTexts(const std::string& body)
{
    std::istringstream in = kvrfuzz::BinaryInput(body);
    for (int i = 0; i < 32; ++i) {
        std::int32_t count = 0;
        std::string text = "unchanged";
        if (kvrfuzz::Refuses([&] {
                ReadStreamInt(in, count);
                ReadCountedText(text, count, in);
            }))
            return;
        KVR_FUZZ_REQUIRE(count >= 0 && count <= kMaxCountedTextLength);
        KVR_FUZZ_REQUIRE(text.size() <= static_cast<std::size_t>(count));
        KVR_FUZZ_REQUIRE(text.find('\0') == std::string::npos);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes = kvrfuzz::Text(data, size);
    std::istringstream in = kvrfuzz::BinaryInput(bytes);

    TFileChunkHeader header;
    if (kvrfuzz::Refuses([&] { ReadChunkHeader(header, in); })) {
        KVR_FUZZ_REQUIRE(size < TFileChunkHeader::kSize);
        return 0;
    }
    CheckHeader(header, bytes.substr(0, TFileChunkHeader::kSize));

    TFileDescriptionBlock block;
    if (kvrfuzz::Refuses([&] { StreamReadDescriptionBlock(block, in); })) {
        KVR_FUZZ_REQUIRE(size < TFileChunkHeader::kSize + TFileDescriptionBlock::kSize);
        return 0;
    }
    CheckBlock(block, bytes.substr(TFileChunkHeader::kSize, TFileDescriptionBlock::kSize));

    for (std::int32_t i = 1; i < block.ChunkCount && i < 256; ++i) {
        const std::streamoff start = in.tellg();
        TFileChunkHeader chunk;
        if (kvrfuzz::Refuses([&] { ReadChunkHeader(chunk, in); }))
            return 0;
        CheckHeader(chunk, Consumed(bytes, in, start));
        // The caller's check of a chunk's length against the room left.
        const std::int64_t bodyLength = std::int64_t(chunk.Length) - std::int64_t(TFileChunkHeader::kSize);
        const std::int64_t left = std::int64_t(bytes.size()) - std::int64_t(in.tellg());
        if (bodyLength < 0 || bodyLength > left)
            return 0;
        const std::size_t at = static_cast<std::size_t>(in.tellg());
        ReadTexts(bytes.substr(at, static_cast<std::size_t>(bodyLength)));
        in.seekg(bodyLength, std::ios::cur);
    }
    return 0;
}

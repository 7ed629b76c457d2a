/*
 * Drives the codec through its stream interfaces: bytes are compressed and decompressed in memory,
 * then padded, damaged or oversized streams are offered to the decompressor. The helpers ask for a
 * codec on each call and treat a result of 0 as success. Where the data would be too large to
 * hold, a source that makes up its zeros and a sink that only counts take the place of buffers.
 * The last test covers the in-memory streams on their own.
 */
#include "platform/quarn_compression.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Compression::CodecPtr;
using Compression::CStlInStream;
using Compression::CStlOutStream;

// Appends to out and does not clear it, so callers pass an empty vector.
int Compress(const Bytes& in, Bytes& out)
{
    CodecPtr codec(Compression::GetCodec());
    CStlInStream<Bytes::const_iterator> input(in.begin(), in.end());
    CStlOutStream<Bytes> output(std::back_inserter(out));
    return codec->Compress(input, output);
}

int Decompress(const Bytes& in, Bytes& out)
{
    CodecPtr codec(Compression::GetCodec());
    CStlInStream<Bytes::const_iterator> input(in.begin(), in.end());
    CStlOutStream<Bytes> output(std::back_inserter(out));
    return codec->Decompress(input, output);
}

// A failure is recorded with EXPECT, so the caller goes on with whatever was written up to then.
Bytes Packed(const Bytes& plain)
{
    Bytes packed;
    EXPECT_EQ(Compress(plain, packed), 0);
    return packed;
}

// A configuration's PC side as it is written: file chunks, the first tagged
// with its 8-byte name.
Bytes ChunkStream(std::size_t size)
{
    // The size must be at least 8: seven letters are copied in, and the zero the vector was filled
    // with ends the name.
    Bytes bytes(size);
    const std::string tag = "USERCHN";
    std::copy(tag.begin(), tag.end(), bytes.begin());
    // Of each 97 positions, 40 are set to zero and the rest hold i * 13 cut to a byte, so the data
    // has runs to compress. Index 8 gives 0, and index 40 gives 520 - 512 = 8.
    for (std::size_t i = 8; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i % 97 < 40 ? 0 : i * 13);
    return bytes;
}

// Yields zeros without holding them, to test the output bound.
class ZeroStream : public Compression::IInStream {
public:
    explicit ZeroStream(std::size_t size) : m_left(size) {}
    int Read(void* buffer, std::size_t n, std::size_t* count) override
    {
        // Gives no more than is left, so a read after the end returns 0 with a count of 0, which
        // tells the codec that the input is over.
        const std::size_t give = std::min(n, m_left);
        std::fill_n(static_cast<std::uint8_t*>(buffer), give, 0);
        m_left -= give;
        *count = give;
        return 0;
    }

private:
    std::size_t m_left;
};

} // namespace

TEST(CompressionCodec, RoundTripsWhatItCompresses)
{
    // A fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 random(7);
    Bytes noise(200000);
    for (auto& b : noise)
        b = static_cast<std::uint8_t>(random());
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty", {}},
        {"one byte", {0x42}},
        {"chunks", ChunkStream(50000)},
        {"incompressible, several buffers", noise},
    };
    for (const auto& [name, plain] : cases) {
        SCOPED_TRACE(name);
        const Bytes packed = Packed(plain);
        Bytes back;
        EXPECT_EQ(Decompress(packed, back), 0);
        EXPECT_EQ(back, plain);
    }
    // The round trips would also pass for a codec that merely stores its input; this shows that it
    // shrinks the data.
    EXPECT_LT(Packed(ChunkStream(50000)).size(), 50000u / 2);
}

// The reader takes a block that does not decompress as one stored raw; a
// block stored compressed may carry up to three padding zeros.
TEST(CompressionCodec, AcceptsOnlyItsOwnStreamsAndTheirZeroPadding)
{
    const Bytes plain = ChunkStream(9001);
    const Bytes packed = Packed(plain);
    struct Case {
        const char* name;
        Bytes input;
        bool decompresses;
    };
    Bytes padded = packed;
    padded.insert(padded.end(), 3, 0);
    Bytes trailing = packed;
    trailing.push_back(1);
    Bytes truncated(packed.begin(), packed.end() - 5);
    Bytes flipped = packed;
    // One bit in the middle is turned, so the length stays right and only the content is wrong.
    flipped[flipped.size() / 2] ^= 0x10;
    Bytes badChecksum = packed;
    badChecksum.back() ^= 0x01;
    const std::vector<Case> cases = {
        {"raw chunk stream", plain, false},
        {"zero padded", padded, true},
        {"a non-zero byte after the end", trailing, false},
        {"truncated", truncated, false},
        {"a flipped bit", flipped, false},
        {"a wrong checksum", badChecksum, false},
        {"nothing", {}, false},
        {"zeros only", Bytes(64, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out;
        const int result = Decompress(c.input, out);
        // The output is compared only on success; after a refusal the result code is the only
        // thing checked.
        EXPECT_EQ(result == 0, c.decompresses) << result;
        if (c.decompresses) {
            EXPECT_EQ(out, plain);
        }
    }
}

TEST(CompressionCodec, RefusesAStreamThatWouldGrowPastItsBound)
{
    const auto packedZeros = [](std::size_t size) {
        Bytes packed;
        ZeroStream input(size);
        CStlOutStream<Bytes> output(std::back_inserter(packed));
        CodecPtr codec(Compression::GetCodec());
        EXPECT_EQ(codec->Compress(input, output), 0);
        return packed;
    };
    // The output is counted, not kept, so the test holds only the input.
    class Counter : public Compression::IOutStream {
    public:
        int Write(const void*, std::size_t n, std::size_t* count) override
        {
            Total += n;
            *count = n;
            return 0;
        }
        std::size_t Total = 0;
    };
    // The bound is inclusive: exactly kMaxDecompressedSize bytes decompress, and one byte more is
    // refused.
    for (const std::size_t size : {Compression::kMaxDecompressedSize, Compression::kMaxDecompressedSize + 1}) {
        const Bytes packed = packedZeros(size);
        Counter counted;
        CStlInStream<Bytes::const_iterator> input(packed.begin(), packed.end());
        CodecPtr codec(Compression::GetCodec());
        const int result = codec->Decompress(input, counted);
        EXPECT_EQ(result == 0, size == Compression::kMaxDecompressedSize) << size;
    }
}

TEST(CompressionStreams, ReadOnceAndAppend)
{
    const char text[] = "abcdef";
    Compression::CStlInStream<const char*> input(text, text + 6);
    char buffer[4] = {};
    // No read here can give 99, so a Read that left the count alone would be noticed.
    std::size_t count = 99;
    EXPECT_EQ(input.Read(buffer, 4, &count), 0);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    // The count may be null. Two of the six bytes are left, so this short read shows only in the
    // first two characters of the buffer.
    EXPECT_EQ(input.Read(buffer, 4, nullptr), 0);
    EXPECT_EQ(std::string(buffer, 2), "ef");
    EXPECT_EQ(input.Read(buffer, 4, &count), 0);
    EXPECT_EQ(count, 0u);

    std::vector<char> sink{'x'};
    CStlOutStream<std::vector<char>> output(std::back_inserter(sink));
    EXPECT_EQ(output.Write("yz", 2, &count), 0);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(std::string(sink.begin(), sink.end()), "xyz");
}

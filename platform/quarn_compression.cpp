#include "platform/quarn_compression.h"

#include <zlib.h>

#include <array>

int QrnCompressionInit()
{
    // The codecs keep no state that needs setting up.
    return 0;
}

namespace Compression {
namespace {

constexpr std::size_t kChunk = 16384;

// zlib streams: the header and the checksum let a decompression tell its
// own output from any other bytes.
class CZlibCodec : public ICodec {
public:
    void Release() override { delete this; }

    int Compress(IInStream& input, IOutStream& output) override
    {
        z_stream stream{};
        if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK)
            return 1;
        std::array<Bytef, kChunk> in{};
        std::array<Bytef, kChunk> out{};
        int result = 0;
        int flush = Z_NO_FLUSH;
        while (result == 0 && flush != Z_FINISH) {
            std::size_t got = 0;
            input.Read(in.data(), in.size(), &got);
            flush = got == 0 ? Z_FINISH : Z_NO_FLUSH;
            stream.next_in = in.data();
            stream.avail_in = static_cast<uInt>(got);
            do {
                stream.next_out = out.data();
                stream.avail_out = static_cast<uInt>(out.size());
                if (deflate(&stream, flush) == Z_STREAM_ERROR) {
                    result = 1;
                    break;
                }
                result = Put(output, out.data(), out.size() - stream.avail_out);
            } while (result == 0 && stream.avail_out == 0);
        }
        deflateEnd(&stream);
        return result;
    }

    int Decompress(IInStream& input, IOutStream& output) override
    {
        z_stream stream{};
        if (inflateInit(&stream) != Z_OK)
            return 1;
        std::array<Bytef, kChunk> in{};
        std::array<Bytef, kChunk> out{};
        std::size_t produced = 0;
        int result = 1;
        bool outputLeft = false;
        for (;;) {
            // More input only once zlib has taken all it had and has no
            // output left over.
            if (stream.avail_in == 0 && !outputLeft) {
                std::size_t got = 0;
                input.Read(in.data(), in.size(), &got);
                if (got == 0)
                    break; // the stream stops before its end
                stream.next_in = in.data();
                stream.avail_in = static_cast<uInt>(got);
            }
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            const int status = inflate(&stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                break;
            const std::size_t made = out.size() - stream.avail_out;
            outputLeft = stream.avail_out == 0;
            produced += made;
            if (produced > kMaxDecompressedSize || Put(output, out.data(), made) != 0)
                break;
            if (status == Z_STREAM_END) {
                // What follows the end may only be padding.
                result = OnlyZerosLeft(stream.next_in, stream.avail_in, input) ? 0 : 1;
                break;
            }
            if (status == Z_BUF_ERROR && made == 0 && stream.avail_in != 0)
                break;
        }
        inflateEnd(&stream);
        return result;
    }

private:
    ~CZlibCodec() override = default;

    static int Put(IOutStream& output, const Bytef* data, std::size_t n)
    {
        if (n == 0)
            return 0;
        std::size_t written = 0;
        if (output.Write(data, n, &written) != 0 || written != n)
            return 1;
        return 0;
    }

    static bool OnlyZerosLeft(const Bytef* rest, uInt count, IInStream& input)
    {
        for (uInt i = 0; i < count; ++i) {
            if (rest[i] != 0)
                return false;
        }
        std::array<Bytef, kChunk> more{};
        for (;;) {
            std::size_t got = 0;
            input.Read(more.data(), more.size(), &got);
            if (got == 0)
                return true;
            for (std::size_t i = 0; i < got; ++i) {
                if (more[i] != 0)
                    return false;
            }
        }
    }
};

} // namespace

ICodec* GetCodec()
{
    return new CZlibCodec;
}

} // namespace Compression

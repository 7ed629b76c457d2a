#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>

// The maker's compression library, in place of its outside copy: Init is
// called once at program start and needs no matching shutdown. Returns 0.
int QrnCompressionInit();

namespace Compression {

// Where a codec reads from; Read copies up to n bytes, stores how many in
// count (when given) and answers 0. A count of 0 means the end.
class IInStream {
public:
    virtual ~IInStream() = default;
    virtual int Read(void* buffer, std::size_t n, std::size_t* count) = 0;
};

// Where a codec writes to; answers 0 when every byte was taken.
class IOutStream {
public:
    virtual ~IOutStream() = default;
    virtual int Write(const void* buffer, std::size_t n, std::size_t* count) = 0;
};

// A codec from GetCodec; the caller gives it back with Release.
class ICodec {
public:
    virtual void Release() = 0;
    // Answers 0 on success.
    virtual int Compress(IInStream& input, IOutStream& output) = 0;
    // Answers 0 only for a whole stream made by Compress, which may be
    // followed by zero bytes (padding); anything else answers non-zero.
    virtual int Decompress(IInStream& input, IOutStream& output) = 0;

protected:
    virtual ~ICodec() = default;
};

ICodec* GetCodec();

// Releases the codec when it goes out of scope.
struct CodecRelease {
    void operator()(ICodec* codec) const
    {
        if (codec)
            codec->Release();
    }
};
using CodecPtr = std::unique_ptr<ICodec, CodecRelease>;

// Reads [first, last) once from the front.
template <class It>
class CStlInStream : public IInStream {
public:
    CStlInStream(It first, It last) : m_position(first), m_end(last) {}

    int Read(void* buffer, std::size_t n, std::size_t* count) override
    {
        auto* out = static_cast<std::uint8_t*>(buffer);
        std::size_t done = 0;
        while (done < n && m_position != m_end)
            out[done++] = static_cast<std::uint8_t>(*m_position++);
        if (count)
            *count = done;
        return 0;
    }

private:
    It m_position;
    It m_end;
};

// Appends every write through a back-insert iterator.
template <class Container>
class CStlOutStream : public IOutStream {
public:
    explicit CStlOutStream(std::back_insert_iterator<Container> out) : m_out(out) {}

    int Write(const void* buffer, std::size_t n, std::size_t* count) override
    {
        const auto* in = static_cast<const std::uint8_t*>(buffer);
        for (std::size_t i = 0; i < n; ++i)
            *m_out++ = static_cast<typename Container::value_type>(in[i]);
        if (count)
            *count = n;
        return 0;
    }

private:
    std::back_insert_iterator<Container> m_out;
};

// A decompression that would give more than this many bytes fails: no block
// the program reads comes near it, and a crafted stream cannot exhaust memory.
constexpr std::size_t kMaxDecompressedSize = 64u << 20;

} // namespace Compression

#include "display/display_module_package.h"

#include "foundation/file_open.h"
#include "platform/exception.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <istream>
#include <limits>
#include <memory>

namespace {

constexpr std::size_t kTarHeaderSize = 512;
constexpr std::size_t kTarChecksumAt = 148;
constexpr std::size_t kTarChecksumSize = 8;

// The octal checksum field (digits, ended by NUL or blank) against the sum
// of the header's bytes with that field counted as blanks.
bool IsTarHeader(const std::array<std::uint8_t, kTarHeaderSize>& header)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i < kTarHeaderSize; ++i)
        sum += (i >= kTarChecksumAt && i < kTarChecksumAt + kTarChecksumSize) ? 0x20u : header[i];
    std::size_t i = kTarChecksumAt;
    const std::size_t end = kTarChecksumAt + kTarChecksumSize;
    while (i < end && header[i] == ' ')
        ++i;
    unsigned stored = 0;
    int digits = 0;
    for (; i < end && header[i] >= '0' && header[i] <= '7'; ++i, ++digits)
        stored = stored * 8 + (header[i] - '0');
    if (digits == 0)
        return false;
    for (; i < end; ++i) {
        if (header[i] != 0 && header[i] != ' ')
            return false;
    }
    return stored == sum;
}

// Inflates the gzip stream as its pieces come and keeps the first 512
// inflated bytes.
class CPackageCheck {
public:
    CPackageCheck()
    {
        // 16 + window bits: gzip only, and zlib checks the trailer's CRC-32 and length.
        m_ready = inflateInit2(&m_stream, 16 + MAX_WBITS) == Z_OK;
    }
    ~CPackageCheck()
    {
        if (m_ready)
            inflateEnd(&m_stream);
    }
    CPackageCheck(const CPackageCheck&) = delete;
    CPackageCheck& operator=(const CPackageCheck&) = delete;

    // False once the stream is known to be broken or to have ended early.
    bool Feed(const std::uint8_t* data, std::size_t size)
    {
        // What follows the stream's end is not read, as unpacking it reads nothing there.
        if (!m_ready || m_status != Z_OK)
            return m_ready && m_status == Z_STREAM_END;
        if (m_seen < 2) {
            for (std::size_t i = 0; i < size && m_seen < 2; ++i, ++m_seen)
                if (data[i] != (m_seen == 0 ? 0x1F : 0x8B))
                    return false;
        }
        m_stream.next_in = const_cast<Bytef*>(data);
        m_stream.avail_in = static_cast<uInt>(size);
        while (m_status == Z_OK && (m_stream.avail_in != 0 || m_pendingOutput)) {
            m_stream.next_out = m_chunk.data();
            m_stream.avail_out = static_cast<uInt>(m_chunk.size());
            m_status = inflate(&m_stream, Z_NO_FLUSH);
            const std::size_t produced = m_chunk.size() - m_stream.avail_out;
            const std::size_t take = std::min(produced, kTarHeaderSize - m_headerBytes);
            std::memcpy(m_header.data() + m_headerBytes, m_chunk.data(), take);
            m_headerBytes += take;
            // A full chunk may leave output inside zlib for the next turn.
            m_pendingOutput = produced == m_chunk.size();
            if (m_status == Z_BUF_ERROR && m_stream.avail_in == 0) {
                m_status = Z_OK; // needs the next piece
                break;
            }
        }
        return m_status == Z_OK || m_status == Z_STREAM_END;
    }
    bool Whole() const { return m_status == Z_STREAM_END && m_headerBytes == kTarHeaderSize && IsTarHeader(m_header); }

private:
    z_stream m_stream{};
    bool m_ready = false;
    int m_status = Z_OK;
    std::size_t m_seen = 0;
    bool m_pendingOutput = false;
    std::array<std::uint8_t, kTarHeaderSize> m_header{};
    std::size_t m_headerBytes = 0;
    std::array<std::uint8_t, 16384> m_chunk{};
};

} // namespace

bool IsDisplayModulePackage(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() < 2 || bytes.size() > std::numeric_limits<uInt>::max())
        return false;
    CPackageCheck check;
    return check.Feed(bytes.data(), bytes.size()) && check.Whole();
}

bool IsDisplayModulePackageFile(const std::string& path)
{
    std::unique_ptr<std::istream> file;
    try {
        file = OpenFileForRead(path);
    } catch (const Exception&) {
        return false; // no file, or a pipe, device or folder
    }
    const std::streamoff size = file->seekg(0, std::ios::end).tellg();
    if (size < 2 || static_cast<std::uint64_t>(size) > kMaxDisplayModulePackageBytes)
        return false;
    file->seekg(0);
    CPackageCheck check;
    std::array<char, 65536> piece{};
    std::uint64_t total = 0;
    bool sound = true;
    while (sound && *file) {
        file->read(piece.data(), static_cast<std::streamsize>(piece.size()));
        const auto n = static_cast<std::size_t>(file->gcount());
        total += n;
        // A file that grows while it is read is held to its size at the start.
        sound = total <= static_cast<std::uint64_t>(size)
            && check.Feed(reinterpret_cast<const std::uint8_t*>(piece.data()), n);
    }
    return sound && !file->bad() && total == static_cast<std::uint64_t>(size) && check.Whole();
}

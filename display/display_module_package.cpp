#include "display/display_module_package.h"

#include <QFile>

#include <zlib.h>

#include <array>
#include <cstring>
#include <limits>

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

} // namespace

bool IsDisplayModulePackage(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() < 2 || bytes[0] != 0x1F || bytes[1] != 0x8B
        || bytes.size() > std::numeric_limits<uInt>::max())
        return false;
    z_stream stream{};
    // 16 + window bits: gzip only, and zlib checks the trailer's CRC-32 and length.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    std::array<std::uint8_t, kTarHeaderSize> header{};
    std::size_t headerBytes = 0;
    std::array<std::uint8_t, 16384> chunk{};
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = chunk.data();
        stream.avail_out = static_cast<uInt>(chunk.size());
        status = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = chunk.size() - stream.avail_out;
        const std::size_t take = std::min(produced, kTarHeaderSize - headerBytes);
        std::memcpy(header.data() + headerBytes, chunk.data(), take);
        headerBytes += take;
        // Input used up before the stream's end: a truncated package.
        if (status == Z_OK && stream.avail_in == 0 && produced < chunk.size())
            status = Z_BUF_ERROR;
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END && headerBytes == kTarHeaderSize && IsTarHeader(header);
}

bool IsDisplayModulePackageFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError || data.size() != file.size())
        return false;
    return IsDisplayModulePackage(std::vector<std::uint8_t>(data.begin(), data.end()));
}

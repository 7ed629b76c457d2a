#include "firmware/upgrade_package.h"

#include "foundation/file_open.h"
#include "platform/exception.h"

#include <zlib.h>

#include <algorithm>
#include <istream>
#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;
constexpr std::size_t kMaxComment = 65535;
// A package far beyond any firmware's size is refused before it is read.
constexpr std::size_t kMaxPackageSize = 512u * 1024 * 1024;

struct Reader {
    const std::uint8_t* data;
    std::size_t size;

    bool Has(std::size_t at, std::size_t n) const { return at <= size && n <= size - at; }
    std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8)); }
    std::uint32_t U32(std::size_t at) const
    {
        return static_cast<std::uint32_t>(data[at]) | (static_cast<std::uint32_t>(data[at + 1]) << 8)
            | (static_cast<std::uint32_t>(data[at + 2]) << 16) | (static_cast<std::uint32_t>(data[at + 3]) << 24);
    }
};

bool NameIsSafe(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos
        || name.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = name.find('/', start);
        const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..")
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

// Inflates raw deflate data through a small buffer, stopping one byte past
// the expected size: the size is the package's word, not a size to allocate.
bool InflatesTo(const std::uint8_t* in, std::size_t inSize, std::uint32_t expectedSize, std::uint32_t expectedCrc)
{
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    std::uint8_t out[64 * 1024];
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inSize);
    std::uint64_t produced = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    int result = Z_OK;
    while (result == Z_OK && produced <= expectedSize) {
        stream.next_out = out;
        stream.avail_out = static_cast<uInt>(std::min<std::uint64_t>(sizeof out, expectedSize + 1 - produced));
        const uInt room = stream.avail_out;
        result = inflate(&stream, Z_NO_FLUSH);
        const uInt made = room - stream.avail_out;
        crc = crc32(crc, out, made);
        produced += made;
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END && produced == expectedSize && crc == expectedCrc;
}

} // namespace

bool IsValidUpgradePackage(const std::uint8_t* data, std::size_t size)
{
    const Reader r{data, size};
    if (size < kEndSize || size > kMaxPackageSize)
        return false;

    // The end record whose comment runs exactly to the end of the file.
    std::size_t end = std::string::npos;
    const std::size_t lowest = size > kEndSize + kMaxComment ? size - kEndSize - kMaxComment : 0;
    for (std::size_t at = size - kEndSize + 1; at-- > lowest;) {
        if (r.U32(at) == kEndSignature && at + kEndSize + r.U16(at + 20) == size) {
            end = at;
            break;
        }
    }
    if (end == std::string::npos)
        return false;
    const std::uint16_t disk = r.U16(end + 4);
    const std::uint16_t centralDisk = r.U16(end + 6);
    const std::uint16_t diskEntries = r.U16(end + 8);
    const std::uint16_t entries = r.U16(end + 10);
    const std::uint32_t centralSize = r.U32(end + 12);
    const std::uint32_t centralOffset = r.U32(end + 16);
    if (disk != 0 || centralDisk != 0 || diskEntries != entries || entries == 0xFFFF || centralSize == 0xFFFFFFFF
        || centralOffset == 0xFFFFFFFF)
        return false;
    if (centralOffset > end || centralSize > end - centralOffset)
        return false;

    std::size_t at = centralOffset;
    const std::size_t centralEnd = static_cast<std::size_t>(centralOffset) + centralSize;
    for (unsigned i = 0; i < entries; ++i) {
        if (!r.Has(at, kCentralSize) || at + kCentralSize > centralEnd || r.U32(at) != kCentralSignature)
            return false;
        const std::uint16_t flags = r.U16(at + 8);
        const std::uint16_t method = r.U16(at + 10);
        const std::uint32_t crc = r.U32(at + 16);
        const std::uint32_t packed = r.U32(at + 20);
        const std::uint32_t unpacked = r.U32(at + 24);
        const std::size_t nameSize = r.U16(at + 28);
        const std::size_t extraSize = r.U16(at + 30);
        const std::size_t commentSize = r.U16(at + 32);
        const std::uint16_t startDisk = r.U16(at + 34);
        const std::uint32_t attributes = r.U32(at + 38);
        const std::uint32_t localOffset = r.U32(at + 42);
        const std::size_t recordSize = kCentralSize + nameSize + extraSize + commentSize;
        if (at + recordSize > centralEnd)
            return false;
        if ((flags & 0x0001) || (flags & 0x0040) || startDisk != 0)
            return false; // encrypted, or on another disk
        if (packed == 0xFFFFFFFF || unpacked == 0xFFFFFFFF || localOffset == 0xFFFFFFFF)
            return false; // ZIP64
        if (method != 0 && method != 8)
            return false;
        // The logger's unzip makes a link of any entry whose mode says so,
        // whatever host made it (Unix, BeOS, AtheOS and others).
        if (((attributes >> 16) & 0170000) == 0120000)
            return false;
        const std::string name(reinterpret_cast<const char*>(data + at + kCentralSize), nameSize);
        if (!NameIsSafe(name))
            return false;

        // The local header and the data lie before the central directory.
        if (localOffset > centralOffset || !r.Has(localOffset, kLocalSize) || r.U32(localOffset) != kLocalSignature)
            return false;
        const std::size_t dataStart = localOffset + kLocalSize + r.U16(localOffset + 26) + r.U16(localOffset + 28);
        if (dataStart > centralOffset || packed > centralOffset - dataStart)
            return false;
        const std::uint8_t* bytes = data + dataStart;
        if (method == 0) {
            if (packed != unpacked || crc32(0L, bytes, static_cast<uInt>(packed)) != crc)
                return false;
        } else if (!InflatesTo(bytes, packed, unpacked, crc)) {
            return false;
        }
        at += recordSize;
    }
    return true;
}

bool IsValidUpgradePackageFile(const std::string& path)
{
    std::unique_ptr<std::istream> file;
    try {
        file = OpenFileForRead(path);
    } catch (const Exception&) {
        return false; // no file, or a pipe, device or folder
    }
    std::istream& in = *file;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxPackageSize)
        return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        return false;
    return IsValidUpgradePackage(bytes.data(), bytes.size());
}

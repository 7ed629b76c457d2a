/*
 * Reads a configuration file from front to back: the first six bytes, the rest of the binary
 * image, then blocks until the stream ends. The start is read on its own because its version word
 * has to be known before the image's size can be settled; ReadConfigImageRest then puts those six
 * bytes back in front of what it reads. The stream's position is the state the functions share, so
 * they must be called in file order. A version word without a reader goes to
 * ThrowUnknownConfigVersion, which uses up the stream and does not return.
 */
#include "config/config_file_reader.h"

#include "config/config_file_name.h"

#include "foundation/crc.h"
#include "foundation/file_exceptions.h"
#include "foundation/file_open.h"
#include "foundation/stream_io.h"
#include "platform/file_status.h"

#include <array>
#include <cstring>
#include <sstream>

namespace {

// Length counts these bytes too: a block of Length 300 has a body of 44 bytes.
constexpr std::int32_t kBlockHeadSize =
    static_cast<std::int32_t>(TFileChunkHeader::kSize + TFileDescriptionBlock::kSize);

// Reads up to count bytes; how many arrived.
std::size_t ReadUpTo(std::istream& stream, std::uint8_t* buffer, std::size_t count)
{
    if (!stream.good())
        return 0;
    stream.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(count));
    // A short read sets the stream's fail bit, yet gcount still tells what arrived; the next call
    // then returns 0 at the check above.
    return static_cast<std::size_t>(stream.gcount());
}

void Skip(std::istream& stream, std::int64_t count)
{
    // A stream that cannot seek has its bytes read away instead. The clear comes first because
    // ignore does nothing on a failed stream.
    if (!stream.seekg(count, std::ios::cur)) {
        stream.clear();
        stream.ignore(count);
    }
}

} // namespace

std::unique_ptr<std::istream> OpenConfigFileForRead(const std::string& fileName)
{
    return OpenFileForRead(fileName);
}

ConfigImageStart ReadConfigImageStart(std::istream& stream, const std::string& fileName)
{
    ConfigImageStart start;
    try {
        ReadStreamDWord(stream, start.StoredCrc);
        ReadStreamShort(stream, start.VersionWord);
    } catch (const EFileFormat&) {
        // Raised again with the file name, so that the message tells which file was too short.
        throw EFileFormat(fileName);
    }
    return start;
}

void ThrowUnknownConfigVersion(std::istream& stream, const ConfigImageStart& start, const std::string& fileName)
{
    // Configuration versions have stayed below 100 (version words below 1000).
    if (start.VersionWord > 0 && start.VersionWord < 1000)
        throw EFileVersion(fileName);
    // An image is stamped with the CRC-32 of its bytes from 4 to its end; the
    // end of an unknown version's image is not known, so every length up to
    // the largest image there is counts.
    constexpr std::int64_t kLongestImage = 4 << 20;
    // These two bytes belong to the checked range but have already left the stream, so they are
    // fed in first, low byte first as in the image.
    const std::uint8_t version[2] = {static_cast<std::uint8_t>(start.VersionWord & 0xFF),
                                     static_cast<std::uint8_t>((start.VersionWord >> 8) & 0xFF)};
    // raw is the running value before the final inversion; ~raw is the finished CRC of the bytes
    // so far, so each possible end is tested without a new pass.
    std::uint32_t raw = UpdateCrc32(0xFFFFFFFFu, version, 2);
    std::array<std::uint8_t, 4096> buffer {};
    std::int64_t read = 2;
    // Tested once per buffer, so the scan may run past the limit by less than one buffer.
    while (read < kLongestImage) {
        const std::size_t got = ReadUpTo(stream, buffer.data(), buffer.size());
        if (got == 0)
            break;
        for (std::size_t i = 0; i < got; ++i) {
            raw = UpdateCrc32(raw, &buffer[i], 1);
            if (~raw == start.StoredCrc)
                throw EFileVersion(fileName);
        }
        read += static_cast<std::int64_t>(got);
    }
    throw EFileFormat(fileName, "not a KVR configuration file");
}

std::vector<std::uint8_t> ReadConfigImageRest(std::istream& stream, const ConfigImageStart& start,
                                              std::int32_t imageSize, const std::string& fileName)
{
    // Both checks come before the vector is made: a negative size cast to size_t would ask for an
    // enormous one.
    if (imageSize == 0)
        throw EFileVersion(fileName);
    if (imageSize < 6)
        throw EFileFormat(fileName);
    std::vector<std::uint8_t> image(static_cast<std::size_t>(imageSize));
    ReadConfigImageRest(stream, start, image.data(), imageSize, fileName);
    return image;
}

void ReadConfigImageRest(std::istream& stream, const ConfigImageStart& start, std::uint8_t* image,
                         std::int32_t imageSize, const std::string& fileName)
{
    if (imageSize == 0)
        throw EFileVersion(fileName);
    // Six bytes are written whatever the size, and a smaller size would make the subtraction below
    // wrap around.
    if (imageSize < 6)
        throw EFileFormat(fileName);
    // Low byte first: a CRC of 0x12345678 becomes 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        image[i] = static_cast<std::uint8_t>(start.StoredCrc >> (8 * i));
    image[4] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(start.VersionWord));
    image[5] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(start.VersionWord) >> 8);
    const auto rest = static_cast<std::size_t>(imageSize) - 6;
    if (ReadUpTo(stream, image + 6, rest) != rest)
        throw EFileFormat(fileName);
}

void ReadConfigBlocks(std::istream& stream, const ConfigBlockReader& reader)
{
    for (;;) {
        std::array<std::uint8_t, TFileChunkHeader::kSize> head{};
        std::array<std::uint8_t, TFileDescriptionBlock::kSize> desc{};
        if (ReadUpTo(stream, head.data(), head.size()) != head.size())
            return;
        if (ReadUpTo(stream, desc.data(), desc.size()) != desc.size())
            return;

        // Parsed by the usual readers from the bytes that did arrive.
        std::istringstream bytes(std::string(reinterpret_cast<const char*>(head.data()), head.size()) +
                                 std::string(reinterpret_cast<const char*>(desc.data()), desc.size()));
        TFileChunkHeader header;
        TFileDescriptionBlock description;
        ReadChunkHeader(header, bytes);
        StreamReadDescriptionBlock(description, bytes);

        if (header.Length > 0 && header.Length < kBlockHeadSize)
            throw EFileFormat();
        // A reader that returns true must leave the stream at the next block's header. One that
        // returns false must not have moved it, because the skip below counts from the current
        // position.
        if (reader && reader(stream, header, description))
            continue;
        if (header.Length > kBlockHeadSize)
            Skip(stream, std::int64_t(header.Length) - kBlockHeadSize);
    }
}

std::string ConvertedConfigFileName(const std::string& fileName, const std::string& versionedName)
{
    const std::string name = ChangeConfigFileExtension(fileName, "." + versionedName);
    // Anything found under the name counts as taken, a folder included.
    return GetPathKind(name) != PathKind::Missing ? std::string() : name;
}

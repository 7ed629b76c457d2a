/*
 * Builds zip archives in memory. WriteZip appends a local header, name and data for each entry
 * while collecting the matching central records in a second string, then adds that string and the
 * end record. Names and flags are written unchecked, which lets tests make archives a validator
 * must refuse. With a fixed date, equal input gives equal headers, as the seed comparison needs.
 */
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kvrtest {

// Writes small zip archives for the package tests and the fuzz seeds.
struct ZipEntry {
    std::string name;
    std::string data;
    bool deflate = false;
    bool symlink = false;
    unsigned host = 3; // the "made by" system: 3 Unix, 16 BeOS, 30 AtheOS
};

// Low byte first, as zip requires: 0x1234 becomes 34 12. Higher bits are dropped.
inline void PutU16(std::string& out, unsigned value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

inline void PutU32(std::string& out, std::uint32_t value)
{
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

inline std::string RawDeflate(const std::string& data)
{
    z_stream stream{};
    // Negative window bits give raw deflate data without the zlib header and trailer, the form zip
    // stores.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can complete.
    // The string is cut to the real length afterwards.
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

inline std::string WriteZip(const std::vector<ZipEntry>& entries, const std::string& comment)
{
    std::string out;
    std::string central;
    for (const ZipEntry& entry : entries) {
        // The CRC covers the data before compression.
        const std::uint32_t crc =
            crc32(0L, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size()));
        const std::string packed = entry.deflate ? RawDeflate(entry.data) : entry.data;
        // Taken before the header is appended, as the central record must point at the header's
        // first byte.
        const auto offset = static_cast<std::uint32_t>(out.size());
        PutU32(out, 0x04034b50);
        PutU16(out, 20);
        PutU16(out, 0);
        PutU16(out, entry.deflate ? 8 : 0);
        PutU16(out, 0);
        // The DOS date for 1 January 1980: month 1 shifted by 5, plus day 1.
        PutU16(out, 0x21);
        PutU32(out, crc);
        PutU32(out, static_cast<std::uint32_t>(packed.size()));
        PutU32(out, static_cast<std::uint32_t>(entry.data.size()));
        PutU16(out, static_cast<unsigned>(entry.name.size()));
        PutU16(out, 0);
        out += entry.name;
        out += packed;

        PutU32(central, 0x02014b50);
        PutU16(central, (entry.host << 8) | 20);
        PutU16(central, 20);
        PutU16(central, 0);
        PutU16(central, entry.deflate ? 8 : 0);
        PutU16(central, 0);
        PutU16(central, 0x21);
        PutU32(central, crc);
        PutU32(central, static_cast<std::uint32_t>(packed.size()));
        PutU32(central, static_cast<std::uint32_t>(entry.data.size()));
        PutU16(central, static_cast<unsigned>(entry.name.size()));
        PutU16(central, 0);
        PutU16(central, 0);
        PutU16(central, 0);
        PutU16(central, 0);
        // The upper half holds the Unix mode: 0120777 is a symbolic link, 0100644 a regular file.
        PutU32(central, (entry.symlink ? 0120777u : 0100644u) << 16);
        PutU32(central, offset);
        central += entry.name;
    }
    const auto centralOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    PutU32(out, 0x06054b50);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, static_cast<unsigned>(entries.size()));
    PutU16(out, static_cast<unsigned>(entries.size()));
    PutU32(out, static_cast<std::uint32_t>(central.size()));
    PutU32(out, centralOffset);
    PutU16(out, static_cast<unsigned>(comment.size()));
    out += comment;
    return out;
}

// A package as the logger takes it: a firmware image and its installer data,
// tagged with the version.
inline std::string SoundPackage(const std::string& version = "1.234")
{
    return WriteZip({{"wft.cramfs", std::string(3000, 'w') + "image", true},
                     {"bin/README", "installer notes\n", false}},
                    "kvr_" + version);
}

} // namespace kvrtest

#pragma once

#include <cstdint>
#include <string>

class CComponentReader;

// The frame of a gauge layout (a .tvw2 file, and the clipboard's gauges):
//   0    64  "Telemetry layout", zero padded
//   64    1  0x1A
//   65    2  version, int16 (written 21)
//   67    4  item count, int32
//   71  185  zero
//   256      the items: an int32 kind tag, then the component stream
// Integers little-endian. The text, the 0x1A and the zeros are not checked
// when reading.
inline constexpr int kLayoutHeaderSize = 256;
inline constexpr std::int16_t kLayoutVersion = 21;
inline constexpr char kLayoutFileType[] = "Telemetry Screen Layout";
inline constexpr char kLayoutFileExtension[] = "tvw2";

struct CLayoutHeader {
    std::int16_t Version = kLayoutVersion;
    // Taken as unsigned: a reader reads items until the count or the bytes
    // run out, and only a count it can reach ends without an error.
    std::uint32_t Count = 0;
};

// The 256 header bytes for the count.
std::string LayoutHeaderBytes(std::int32_t count);
// Raises EFileFormat when fewer than 256 bytes are left.
CLayoutHeader ReadLayoutHeader(CComponentReader& reader);
// An item's first part.
void AppendItemTag(std::string& bytes, std::int32_t tag);

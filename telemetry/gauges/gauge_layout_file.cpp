/*
 * Writes and reads the fixed header in front of a layout's items, and writes the tag before an
 * item. Integers are put together byte by byte, so the format does not depend on the machine's
 * byte order.
 */
#include "telemetry/gauges/gauge_layout_file.h"

#include "telemetry/gauges/component_stream.h"

#include <cstring>

namespace {

constexpr char kLayoutText[] = "Telemetry layout";

void AppendLittle(std::string& bytes, std::uint32_t value, int count)
{
    // Lowest byte first: 21 in two bytes becomes 0x15, 0x00.
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<char>(value >> (8 * i)));
}

std::uint32_t Little(const std::string& bytes, std::size_t at, int count)
{
    std::uint32_t value = 0;
    // Starts at the highest byte. The uint8_t cast keeps a byte of 0x80 or above from being
    // sign-extended over the others. The caller must ensure that the bytes are there.
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

} // namespace

std::string LayoutHeaderBytes(std::int32_t count)
{
    std::string bytes(64, '\0');
    std::memcpy(bytes.data(), kLayoutText, sizeof(kLayoutText) - 1);
    bytes.push_back('\x1A');
    AppendLittle(bytes, static_cast<std::uint16_t>(kLayoutVersion), 2);
    AppendLittle(bytes, static_cast<std::uint32_t>(count), 4);
    // The fields end at 64 + 1 + 2 + 4 = 71; resizing fills the rest with zeros.
    bytes.resize(kLayoutHeaderSize, '\0');
    return bytes;
}

CLayoutHeader ReadLayoutHeader(CComponentReader& reader)
{
    const std::string bytes = reader.ReadBytes(kLayoutHeaderSize);
    CLayoutHeader header;
    header.Version = static_cast<std::int16_t>(Little(bytes, 65, 2));
    header.Count = Little(bytes, 67, 4);
    return header;
}

void AppendItemTag(std::string& bytes, std::int32_t tag)
{
    AppendLittle(bytes, static_cast<std::uint32_t>(tag), 4);
}

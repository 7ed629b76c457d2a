/*
 * Reads and writes the packet table of the W5 area and finds the serial link that carries
 * telemetry in a configuration image. ReadPacketTable and WritePacketTable share one layout, a
 * header followed by its records with no gap before the next header, so a change to one needs the
 * same change in the other. FindTelemetryLink walks the comms records and uses BitsPerCharacter to
 * turn a format word into line bits. The small read and write helpers do no bounds checks; their
 * callers keep the positions in range.
 */
#include "config/telemetry/telemetry_image_io.h"

#include "config/document/config_image.h"
#include "config/telemetry/telemetry2.h"
#include "config/telemetry/telemetry2_t.h"
#include "config/telemetry/telemetry_services.h"
#include "config/telemetry/w5_layout.h"
#include "config/tree/function_sections.h"

#include <cstring>

namespace w5io {
namespace {

constexpr int kSerialPorts = static_cast<int>(function_sections::kSerialTemplateCount);
constexpr auto kSerialRecordSize = static_cast<std::size_t>(function_sections::kSerialTemplateBytes);
// This and the offsets that follow count from the start of a single port or device record.
constexpr std::size_t kSerialBaudOffset = 7884;
constexpr std::size_t kSerialAltBaudOffset = 7888;
constexpr std::size_t kSerialFormatOffset = 7892;
constexpr std::size_t kSerialFlagOffset = 8040;
// Rebased to the start of the comms section, because FindTelemetryLink adds it to its comms
// pointer.
constexpr auto kCanRecordsOffset =
    static_cast<std::size_t>(function_sections::kCanTemplatesOffset - function_sections::kComms);
constexpr int kCanDevices = static_cast<int>(function_sections::kCanTemplateCount);
constexpr auto kCanRecordSize = static_cast<std::size_t>(function_sections::kCanTemplateBytes);
constexpr std::size_t kCanAttachedTypeOffset = 8022;
constexpr std::size_t kCanBaudOffset = 8036;
// 8 data bits, 1 stop bit, no parity.
constexpr std::uint16_t kCanFormat = 0x128;

// Serial baud rates are stored with their 16-bit halves exchanged: 0xC2000001 becomes 0x0001C200,
// which is 115200. Shifting unsigned keeps the sign bit from spreading.
std::int32_t SwapHalves(std::int32_t value)
{
    const auto raw = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>((raw >> 16) | (raw << 16));
}

// Group and record count come from unsigned 16-bit reads, so only their upper limits need a test.
bool HeaderIsValid(int group, int records, int rateIndex)
{
    return group < CTelemetry2::kGroupCount && records <= w5_layout::kMaxPacketRecords
        && CTelemetry2::IsImageRateIndex(rateIndex);
}

} // namespace

std::int16_t ReadInt16(const std::uint8_t* at)
{
    return ReadImageInt16(at, 0);
}

// Same bits as the signed read, but 0xFFFF comes out as 65535 instead of -1.
std::uint16_t ReadUInt16(const std::uint8_t* at)
{
    return static_cast<std::uint16_t>(ReadImageInt16(at, 0));
}

std::int32_t ReadInt32(const std::uint8_t* at)
{
    return static_cast<std::int32_t>(ReadImageUInt32(at, 0));
}

void WriteInt16(std::uint8_t* at, std::int16_t value)
{
    WriteImageInt16(at, 0, value);
}

void WriteUInt16(std::uint8_t* at, std::uint16_t value)
{
    WriteImageInt16(at, 0, static_cast<std::int16_t>(value));
}

// Walks the table with one running position, checking the room for a header and then for its
// records before reading either. A caller that gets false may still find entries in the vector, so
// the result has to be tested.
bool ReadPacketTable(const std::uint8_t* area, std::vector<PacketEntry>& entries)
{
    using namespace w5_layout;
    entries.clear();
    const int count = ReadUInt16(area + kPacketCountOffset);
    if (count > kMaxPackets)
        return false;
    const std::uint8_t* table = area + kTableOffset;
    std::size_t position = 0;
    for (int i = 0; i < count; ++i) {
        // An entry past the table refuses the table whole; a bad header keeps
        // the entries before it.
        if (position + kPacketHeaderSize > kTableSize) {
            entries.clear();
            return false;
        }
        const std::uint8_t* header = table + position;
        PacketEntry entry;
        entry.Group = ReadUInt16(header);
        const int records = ReadUInt16(header + 2);
        // The rate that WritePacketTable stores at offset 6 is not read back; the index alone
        // decides.
        entry.RateIndex = ReadInt16(header + 4);
        if (!HeaderIsValid(entry.Group, records, entry.RateIndex))
            return false;
        position += kPacketHeaderSize;
        // One check covers all records of the entry, so the loop below needs none of its own.
        if (position + static_cast<std::size_t>(records) * kChannelRecordSize > kTableSize) {
            entries.clear();
            return false;
        }
        for (int r = 0; r < records; ++r) {
            const std::uint8_t* at = table + position;
            ChannelRecord record;
            // The bytes between the id and the flags are skipped; WritePacketTable leaves them
            // zero.
            record.ChannelId = ReadInt16(at);
            record.Flags = ReadUInt16(at + 4);
            record.Phase = ReadUInt16(at + 6);
            entry.Records.push_back(record);
            position += kChannelRecordSize;
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

// Checks for room only. Group, rate index and record count must already be within the limits of
// HeaderIsValid, or ReadPacketTable will refuse the result.
void WritePacketTable(std::uint8_t* area, const std::vector<PacketEntry>& entries)
{
    using namespace w5_layout;
    std::uint8_t* table = area + kTableOffset;
    // Clears what a longer earlier table left behind, as well as the gaps inside the records.
    std::memset(table, 0, kTableSize);
    std::size_t position = 0;
    int written = 0;
    for (const PacketEntry& entry : entries) {
        const std::size_t size = kPacketHeaderSize + entry.Records.size() * kChannelRecordSize;
        // An entry is written whole or not at all. Writing stops at the first one that does not
        // fit, even if a later, smaller one would.
        if (written >= kMaxPackets || position + size > kTableSize)
            break;
        std::uint8_t* header = table + position;
        WriteUInt16(header, static_cast<std::uint16_t>(entry.Group));
        WriteUInt16(header + 2, static_cast<std::uint16_t>(entry.Records.size()));
        WriteInt16(header + 4, entry.RateIndex);
        WriteInt16(header + 6, CTelemetry2::GetRate(entry.RateIndex));
        position += kPacketHeaderSize;
        for (const ChannelRecord& record : entry.Records) {
            std::uint8_t* at = table + position;
            WriteInt16(at, record.ChannelId);
            WriteUInt16(at + 4, record.Flags);
            WriteUInt16(at + 6, record.Phase);
            position += kChannelRecordSize;
        }
        ++written;
    }
    // Stored last because the count can be lower than the number of entries passed in.
    WriteUInt16(area + kPacketCountOffset, static_cast<std::uint16_t>(written));
}

int DefaultImageRateIndex(int rateIndex)
{
    // An index outside the rate table falls back to the first rate.
    if (rateIndex < 0 || rateIndex >= CTelemetry2::kRateCount)
        return 0;
    // Has to come before the next test, which would also catch index 10 and send it to
    // FitRateIndex.
    if (rateIndex == 10)
        return 2;
    if (rateIndex > 4)
        return CTelemetry2::FitRateIndex(rateIndex, 4);
    return rateIndex;
}

// Adds up the start bit, data bits, stop bits and parity bit, each taken from its own group of
// bits in the word. For 0x128 that is 1 + 8 + 1 + 0 = 10. An unknown pattern in a group adds
// nothing. The result is a double because of the 1.5 stop bits.
double BitsPerCharacter(std::uint16_t format)
{
    double bits = 1; // start bit
    switch (format & 0x1F) {
    case 1: bits += 5; break;
    case 2: bits += 6; break;
    case 4: bits += 7; break;
    case 8: bits += 8; break;
    case 16: bits += 9; break;
    default: break;
    }
    switch (format & 0xE0) {
    case 0x20: bits += 1; break;
    case 0x40: bits += 1.5; break;
    case 0x80: bits += 2; break;
    default: break;
    }
    switch (format & 0x700) {
    case 0x200:
    case 0x400: bits += 1; break;
    default: break;
    }
    return bits;
}

// Serial ports are searched before CAN devices and the first match ends the search, so record
// order decides between several links.
bool FindTelemetryLink(const std::uint8_t* image, const ITelemetryDeviceTypes& types, std::int32_t& baudRate,
                       double& bitsPerChar, bool& streaming)
{
    const std::uint8_t* comms = image + config_image::kCommsOffset;
    for (int port = 0; port < kSerialPorts; ++port) {
        const std::uint8_t* record = comms + static_cast<std::size_t>(port) * kSerialRecordSize;
        if (!types.IsTelemetrySerialType(ReadUInt16(record)))
            continue;
        // A non-zero alternative baud rate takes precedence over the regular one.
        const std::int32_t alternative = ReadInt32(record + kSerialAltBaudOffset);
        baudRate = SwapHalves(alternative != 0 ? alternative : ReadInt32(record + kSerialBaudOffset));
        streaming = ReadUInt16(record + kSerialFlagOffset) != 0;
        bitsPerChar = BitsPerCharacter(ReadUInt16(record + kSerialFormatOffset));
        return true;
    }
    for (int device = 0; device < kCanDevices; ++device) {
        const std::uint8_t* record = comms + kCanRecordsOffset + static_cast<std::size_t>(device) * kCanRecordSize;
        // Both must hold: the device is an expander, and what is attached to it carries telemetry.
        if (!types.IsAsyncExpanderCanType(ReadUInt16(record))
            || !types.IsTelemetrySerialType(ReadUInt16(record + kCanAttachedTypeOffset)))
            continue;
        streaming = false;
        // Unlike the serial rates, this one is stored with its halves in normal order.
        baudRate = ReadInt32(record + kCanBaudOffset);
        // The format is fixed for expanders and comes to 10 bits per character.
        bitsPerChar = BitsPerCharacter(kCanFormat);
        return true;
    }
    return false;
}

} // namespace w5io

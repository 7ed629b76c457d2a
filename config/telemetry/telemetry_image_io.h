#pragma once

#include <cstdint>
#include <vector>

class ITelemetryDeviceTypes;

// Little-endian fields and the packet table of the image's W5 area.
namespace w5io {

std::int16_t ReadInt16(const std::uint8_t* at);
std::uint16_t ReadUInt16(const std::uint8_t* at);
std::int32_t ReadInt32(const std::uint8_t* at);
void WriteInt16(std::uint8_t* at, std::int16_t value);
void WriteUInt16(std::uint8_t* at, std::uint16_t value);

struct ChannelRecord {
    std::int16_t ChannelId = 0;
    std::uint16_t Flags = 0; // value kind | filter
    std::uint16_t Phase = 0;
};

struct PacketEntry {
    int Group = 0;
    std::int16_t RateIndex = 0;
    std::vector<ChannelRecord> Records;
};

// The entries of the W5 area's packet table, each one checked before use.
// False when the table is damaged: an entry count above 256 or entries whose
// counts run past the table give no entries at all; a header with a bad
// group, record count or rate keeps the entries before it.
bool ReadPacketTable(const std::uint8_t* area, std::vector<PacketEntry>& entries);
// Writes the entries and their count into a zeroed table of the area; at
// most 256 entries and what fits the table.
void WritePacketTable(std::uint8_t* area, const std::vector<PacketEntry>& entries);

// The default rate index of a dictionary channel mapped into the rates the
// image takes: 25 per second becomes 5, anything faster than 20 per second
// the fastest rate up to 20 that divides it.
int DefaultImageRateIndex(int rateIndex);

// The serial link that carries telemetry: the first telemetry serial port,
// else the first asynchronous CAN expander with a telemetry device attached.
// The outputs are left alone when there is none.
bool FindTelemetryLink(const std::uint8_t* image, const ITelemetryDeviceTypes& types, std::int32_t& baudRate,
                       double& bitsPerChar, bool& streaming);
// Bits on the line per character of a character format word.
double BitsPerCharacter(std::uint16_t format);

} // namespace w5io

/*
 * Stores the channels of a telemetry setup as a stream of two chunks, a fixed description and a
 * list of equal-sized records, and loads them back. Writing walks the groups and puts each
 * channel's group number into its record, as nothing else in the stream separates the groups.
 * Reading checks both chunks and collects the records before it touches the setup.
 */
#include "telemetry/w5_setup_file.h"

#include "config/telemetry/telemetry2.h"
#include "foundation/file_chunk.h"
#include "foundation/file_exceptions.h"
#include "foundation/stream_io.h"

#include <cstdint>
#include <vector>

namespace {

// This tag has seven characters and is compared whole. The channel tag has eight, so a stored
// header holds "W5HEADE" and must be compared through StoredTag.
constexpr const char* kSetupTag = "W5SETUP";
constexpr const char* kChannelsTag = "W5HEADER";
constexpr std::int32_t kVersion = 1;
constexpr std::int32_t kSetupChunkLength = 256;
constexpr std::int32_t kDescriptionChunks = 2;
// Two 16-bit fields and four 32-bit ones: 2 + 2 + 4 * 4 = 20 bytes. A change to the fields written
// or read must change this too.
constexpr std::int32_t kRecordSize = 20;
// No device takes more telemetry channels; a longer list is a damaged file.
constexpr std::uint32_t kMaxRecords = 300;

struct Record {
    std::uint16_t ChannelId = 0;
    std::int32_t RateIndex = 0;
    std::int32_t Group = 0;
    std::int32_t Filter = 0;
};

TFileDescriptionBlock SetupDescription()
{
    TFileDescriptionBlock block;
    block.SetDescription("W5 setup file");
    block.ChunkCount = kDescriptionChunks;
    block.FileKind = 0;
    block.EndMarker = TFileDescriptionBlock::kEndMarker;
    return block;
}

// The first seven characters of a tag, as stored.
std::string StoredTag(const char* tag)
{
    return std::string(tag).substr(0, TFileChunkHeader::kTagChars);
}

// Reads the fields in the order in which they are written. The two filler fields are read just to
// keep the position; their values are ignored.
Record ReadRecord(std::istream& stream)
{
    Record record;
    std::uint16_t zero16 = 0;
    std::int32_t zero32 = 0;
    ReadStreamUShort(stream, record.ChannelId);
    ReadStreamUShort(stream, zero16);
    ReadStreamInt(stream, record.RateIndex);
    ReadStreamInt(stream, record.Group);
    ReadStreamInt(stream, record.Filter);
    ReadStreamInt(stream, zero32);
    return record;
}

} // namespace

void WriteW5SetupFile(const CTelemetry2& telemetry, std::ostream& stream)
{
    WriteChunkHeader(static_cast<std::int32_t>(TFileDescriptionBlock::kSize), kVersion, kSetupTag, stream);
    StreamWriteDescriptionBlock(SetupDescription(), stream);
    WriteChunkHeader(kRecordSize * telemetry.GetChannelCount(), kVersion, kChannelsTag, stream);
    for (int group = 0; group < CTelemetry2::kGroupCount; ++group) {
        const CTelemetry2::CGroup& channels = telemetry.GetGroup(group);
        for (int i = 0; i < channels.GetChannelCount(); ++i) {
            const CTelemetry2::CChannel* channel = channels.GetChannel(i);
            // Ids are stored unsigned and cast back to a signed type on reading: -2 is stored as
            // 65534 and comes back as -2.
            WriteStreamUShort(stream, static_cast<std::uint16_t>(channel->GetChannelId()));
            WriteStreamUShort(stream, 0);
            WriteStreamInt(stream, channel->GetRateIndex());
            WriteStreamInt(stream, group);
            WriteStreamInt(stream, channel->GetFilter());
            WriteStreamInt(stream, 0);
        }
    }
}

void ReadW5SetupFile(CTelemetry2& telemetry, std::istream& stream)
{
    TFileChunkHeader header;
    ReadChunkHeader(header, stream);
    CheckFileFormat(header.TagText() == kSetupTag && header.Length == kSetupChunkLength);
    CheckFileVersion(header.Version == kVersion);
    TFileDescriptionBlock description;
    StreamReadDescriptionBlock(description, stream);
    CheckFileFormat(description.ChunkCount == kDescriptionChunks);

    ReadChunkHeader(header, stream);
    CheckFileFormat(header.TagText() == StoredTag(kChannelsTag));
    CheckFileVersion(header.Version == kVersion);
    // Must come before the unsigned subtraction below, where a shorter or negative length would
    // wrap to a huge count.
    CheckFileFormat(header.Length >= static_cast<std::int32_t>(TFileChunkHeader::kSize));
    // The length includes the chunk header. With 60 bytes after it the count is 60 / 20 = 3; with
    // 65 it is still 3, and the last 5 bytes are not read.
    const std::uint32_t count =
        (static_cast<std::uint32_t>(header.Length) - TFileChunkHeader::kSize) / static_cast<std::uint32_t>(kRecordSize);
    CheckFileFormat(count <= kMaxRecords);

    // Records are read one by one against the stream, so a file cut short
    // stops at its end; the groups change only after the last record.
    std::vector<Record> records;
    for (std::uint32_t i = 0; i < count; ++i) {
        const Record record = ReadRecord(stream);
        CheckFileFormat(record.Group >= 0 && record.Group < CTelemetry2::kGroupCount);
        records.push_back(record);
    }
    telemetry.ClearGroups();
    for (const Record& record : records) {
        CTelemetry2::CChannel* channel = telemetry.CreateChannel(
            static_cast<std::int16_t>(record.ChannelId), record.Group, static_cast<std::int16_t>(record.RateIndex));
        channel->SetFilter(record.Filter);
    }
}

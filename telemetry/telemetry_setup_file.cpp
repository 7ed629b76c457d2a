/*
 * Writes a channel list to a stream as two chunks and reads it back in the same order. The first
 * chunk carries a description block, the second a run of two-byte channel ids. Both directions
 * share the tags, version and sizes below, so changing one of them changes what is written and
 * what is accepted together.
 */
#include "telemetry/telemetry_setup_file.h"

#include "foundation/file_chunk.h"
#include "foundation/file_exceptions.h"
#include "foundation/stream_io.h"

#include <cstdint>

namespace {

constexpr const char* kSetupTag = "COMSETT";
constexpr const char* kChannelsTag = "TELCHAN";
constexpr std::int32_t kSetupChunkLength = 256;
constexpr std::int32_t kDescriptionChunks = 2;
constexpr std::int32_t kIdSize = 2;

TFileDescriptionBlock SetupDescription()
{
    TFileDescriptionBlock block;
    block.SetDescription("Telemetry setup file");
    block.ChunkCount = kDescriptionChunks;
    block.FileKind = 0;
    block.EndMarker = TFileDescriptionBlock::kEndMarker;
    return block;
}

} // namespace

std::string TelemetrySetupFileType()
{
    return "Telemetry Setup";
}

std::string TelemetrySetupFileExtension()
{
    return "CT" + std::to_string(kTelemetrySetupFileVersion);
}

void WriteTelemetrySetupFile(const std::vector<CHANX>& list, std::ostream& stream)
{
    WriteChunkHeader(static_cast<std::int32_t>(TFileDescriptionBlock::kSize), kTelemetrySetupFileVersion, kSetupTag,
                     stream);
    StreamWriteDescriptionBlock(SetupDescription(), stream);
    // The payload size goes out before the ids, so it must match what the loop writes: 2 bytes per
    // entry, 6 for three channels.
    WriteChunkHeader(kIdSize * static_cast<std::int32_t>(list.size()), kTelemetrySetupFileVersion, kChannelsTag,
                     stream);
    for (const CHANX& entry : list)
        WriteStreamShort(stream, entry.ID);
}

void ReadTelemetrySetupFile(std::vector<CHANX>& list, std::istream& stream)
{
    TFileChunkHeader header;
    ReadChunkHeader(header, stream);
    CheckFileFormat(header.TagText() == kSetupTag);
    CheckFileVersion(header.Version == kTelemetrySetupFileVersion);
    // This chunk has one fixed length, so another value is rejected before the block is read.
    CheckFileFormat(header.Length == kSetupChunkLength);
    TFileDescriptionBlock description;
    StreamReadDescriptionBlock(description, stream);
    CheckFileFormat(description.ChunkCount == kDescriptionChunks);

    ReadChunkHeader(header, stream);
    CheckFileFormat(header.TagText() == kChannelsTag);
    CheckFileVersion(header.Version == kTelemetrySetupFileVersion);
    // Ids are read one by one against the stream: a length beyond the file
    // ends in EFileFormat at the file's end, not in a buffer of that length.
    const std::int32_t count = header.Length < static_cast<std::int32_t>(TFileChunkHeader::kSize)
        ? 0
        : (header.Length - static_cast<std::int32_t>(TFileChunkHeader::kSize)) / kIdSize;
    // Length counts the chunk header as well: three ids give the header size plus 6, and 6 / 2
    // makes three passes. An odd last byte is dropped by the division.
    for (std::int32_t i = 0; i < count; ++i) {
        CHANX entry;
        ReadStreamShort(stream, entry.ID);
        list.push_back(entry);
    }
}

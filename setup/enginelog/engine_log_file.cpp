/*
 * Writes and reads engine logs as a stream of tagged chunks: a description chunk with the chunk
 * count, then a setup chunk and a data chunk for each pair. Both directions share the tags and
 * kVersion, and ReadHeader checks each chunk before its body is read.
 */
#include "setup/enginelog/engine_log_file.h"

#include "foundation/file_chunk.h"
#include "foundation/file_exceptions.h"
#include "foundation/stream_io.h"

#include <cstring>

namespace {

constexpr const char* kFileTag = "ENGLOG_";
constexpr const char* kSetupTag = "ENGLOGS";
constexpr const char* kDataTag = "ENGLOGD";
constexpr const char* kDescription = "Engine log file";
// Shared by all chunks, so raising it makes ReadHeader refuse files written before.
constexpr std::int32_t kVersion = 1;

// Tag, then version, then length, so a wrong version is reported as such
// even when the length is wrong too.
void ReadHeader(std::istream& stream, const char* tag, std::size_t bodyBytes)
{
    TFileChunkHeader header;
    ReadChunkHeader(header, stream);
    CheckFileFormat(std::memcmp(header.Tag, tag, TFileChunkHeader::kTagChars) == 0);
    CheckFileVersion(header.Version == kVersion);
    // The stored length covers header and body, so a record whose size changes no longer matches
    // older files.
    CheckFileFormat(header.Length == static_cast<std::int32_t>(TFileChunkHeader::kSize + bodyBytes));
}

} // namespace

std::string GetEngineLogFileTypeName()
{
    return "Engine Log";
}

std::string GetEngineLogFileExtension(char letter)
{
    return std::string("EL") + letter;
}

void WriteEngineLogFile(const EngineLogPairs& pairs, std::ostream& stream)
{
    // The count 2 x pairs + 1 must fit in 32 bits: 1073741823 pairs give exactly 2147483647.
    // Larger sets are refused before anything is written.
    if (pairs.size() > static_cast<std::size_t>((INT32_MAX - 1) / 2))
        throw EFileWrite();
    TFileDescriptionBlock description;
    description.SetDescription(kDescription);
    description.ChunkCount = static_cast<std::int32_t>(2 * pairs.size() + 1);
    description.FileKind = 0;
    description.EndMarker = TFileDescriptionBlock::kEndMarker;
    WriteChunkHeader(static_cast<std::int32_t>(TFileDescriptionBlock::kSize), kVersion, kFileTag, stream);
    StreamWriteDescriptionBlock(description, stream);
    for (const EngineLogPair& pair : pairs) {
        WriteChunk(&pair.first, sizeof pair.first, kVersion, kSetupTag, stream);
        WriteChunk(&pair.second, sizeof pair.second, kVersion, kDataTag, stream);
    }
    // Buffered output can fail as late as the flush, so the stream is tested after it.
    stream.flush();
    if (!stream)
        throw EFileWrite();
}

void ReadEngineLogFile(EngineLogPairs& pairs, std::istream& stream)
{
    ReadHeader(stream, kFileTag, TFileDescriptionBlock::kSize);
    TFileDescriptionBlock description;
    StreamReadDescriptionBlock(description, stream);
    CheckFileFormat(description.ChunkCount > 0);
    // The count includes the description chunk: 5 leaves 4 chunks and two passes, 1 leaves no
    // pairs.
    const std::int32_t chunks = description.ChunkCount - 1;
    // Nothing is sized from the count: a count beyond the file's end stops
    // at the short read of the first missing pair.
    for (std::int32_t i = 0; i < chunks; i += 2) {
        EngineLogPair pair;
        std::memset(static_cast<void*>(&pair.first), 0, sizeof pair.first);
        std::memset(static_cast<void*>(&pair.second), 0, sizeof pair.second);
        ReadHeader(stream, kSetupTag, sizeof pair.first);
        ReadStreamBlock(stream, &pair.first, sizeof pair.first);
        ReadHeader(stream, kDataTag, sizeof pair.second);
        ReadStreamBlock(stream, &pair.second, sizeof pair.second);
        // Appended only once both chunks are read, so a failure never leaves half a pair.
        pairs.push_back(pair);
    }
}

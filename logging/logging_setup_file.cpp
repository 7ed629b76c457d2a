/*
 * Reads and writes the logging setup file: a chunk with a description block, then a chunk with one
 * fixed-size record per logged channel. The reader accepts two record layouts, told apart by the
 * version of the channel chunk, while the writer produces only the newer one. The reader and
 * writer of a record must keep the same field order and agree with the record size constants,
 * since the number of records is worked out from the chunk length.
 */
#include "logging/logging_setup_file.h"

#include "foundation/file_chunk.h"
#include "foundation/file_exceptions.h"
#include "foundation/stream_io.h"

namespace {

constexpr const char* kSetupTag = "LOGSETF";
constexpr const char* kChannelsTag = "LOGCHAN";
constexpr const char* kDescription = "Logging setup file";
constexpr std::int32_t kSetupVersion = 1;
constexpr std::int32_t kChannelsVersion = 101;
constexpr std::int32_t kOldChannelsVersion = 1;
constexpr std::int32_t kChunkCount = 2;
// Channel id and rate code of 2 bytes each, then a filter flag and a spare byte; the old layout
// ends after the rate code.
constexpr std::int32_t kRecordBytes = 6;
constexpr std::int32_t kOldRecordBytes = 4;

// The bytes left behind the read position; -1 when the stream cannot tell.
std::int64_t BytesLeft(std::istream& stream)
{
    // A stream that cannot tell its position is left before any seek, so it can still be read
    // from. Otherwise the read position is put back where it was.
    const std::istream::pos_type here = stream.tellg();
    if (here == std::istream::pos_type(-1))
        return -1;
    stream.seekg(0, std::ios::end);
    const std::istream::pos_type end = stream.tellg();
    stream.seekg(here);
    if (end == std::istream::pos_type(-1) || !stream)
        return -1;
    return static_cast<std::int64_t>(end - here);
}

// The table is indexed by the code later on; a code it has no row for
// counts as the slowest.
std::int16_t KnownRateCode(std::int16_t code)
{
    return code < 0 || code >= kLogRateCount ? std::int16_t {0} : code;
}

} // namespace

void ReadLoggedChannelV1(std::istream& stream, std::int16_t& id, std::int16_t& rateCode)
{
    ReadStreamShort(stream, id);
    ReadStreamShort(stream, rateCode);
}

void ReadLoggedChannel(std::istream& stream, std::int16_t& id, std::int16_t& rateCode, bool& filtered)
{
    unsigned char flag = 0;
    unsigned char spare = 0;
    ReadStreamShort(stream, id);
    ReadStreamShort(stream, rateCode);
    ReadStreamUByte(stream, flag);
    // The spare byte has no use here but must be consumed, or the next record would start one byte
    // early.
    ReadStreamUByte(stream, spare);
    filtered = flag != 0;
}

void WriteLoggedChannel(std::ostream& stream, const LoggedChannel& channel)
{
    WriteStreamShort(stream, channel.channelId);
    WriteStreamShort(stream, channel.rateCode);
    WriteStreamUByte(stream, channel.filtered ? 1 : 0);
    WriteStreamUByte(stream, 0);
}

// Appends to channels and keeps what is already there.
void ReadLoggingSetupFile(std::vector<LoggedChannel>& channels, std::istream& stream, const ChannelList* dictionary)
{
    TFileChunkHeader header;
    ReadChunkHeader(header, stream);
    CheckFileFormat(header.TagText() == kSetupTag);
    CheckFileFormat(header.Length == static_cast<std::int32_t>(TFileChunkHeader::kSize + TFileDescriptionBlock::kSize));
    TFileDescriptionBlock description;
    StreamReadDescriptionBlock(description, stream);
    CheckFileFormat(description.ChunkCount == kChunkCount);

    ReadChunkHeader(header, stream);
    CheckFileFormat(header.TagText() == kChannelsTag);
    std::int32_t recordBytes = 0;
    if (header.Version == kOldChannelsVersion)
        recordBytes = kOldRecordBytes;
    else if (header.Version == kChannelsVersion)
        recordBytes = kRecordBytes;
    else
        CheckFileVersion(false);
    // The stored length includes the chunk header, so that is taken off first. A body of 18 bytes
    // gives 3 new records; a remainder shorter than a record is left unread.
    const std::int32_t body = header.Length - static_cast<std::int32_t>(TFileChunkHeader::kSize);
    CheckFileFormat(body >= 0);
    const std::int32_t count = body / recordBytes;
    // The whole count must be in the file before anything is appended.
    const std::int64_t left = BytesLeft(stream);
    // Multiplied in 64 bits so a large count cannot overflow. A stream that could not tell its
    // size passes, and a shortage then shows up only while reading.
    CheckFileFormat(left < 0 || std::int64_t {count} * recordBytes <= left);

    // Collected apart, so an exception in the middle of the records leaves the caller's list
    // unchanged.
    std::vector<LoggedChannel> read;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int16_t id = 0;
        std::int16_t rate = 0;
        // Old records carry no flag, so their channels come out as filtered.
        bool filtered = true;
        if (recordBytes == kOldRecordBytes)
            ReadLoggedChannelV1(stream, id, rate);
        else
            ReadLoggedChannel(stream, id, rate, filtered);
        read.emplace_back(id, KnownRateCode(rate), filtered, dictionary);
    }
    channels.insert(channels.end(), read.begin(), read.end());
}

void WriteLoggingSetupFile(const std::vector<LoggedChannel>& channels, std::ostream& stream)
{
    TFileDescriptionBlock description;
    description.SetDescription(kDescription);
    description.ChunkCount = kChunkCount;
    description.FileKind = 0;
    description.EndMarker = TFileDescriptionBlock::kEndMarker;
    WriteChunkHeader(static_cast<std::int32_t>(TFileDescriptionBlock::kSize), kSetupVersion, kSetupTag, stream);
    StreamWriteDescriptionBlock(description, stream);

    const std::size_t bytes = channels.size() * kRecordBytes;
    // Keeps the length well inside the signed 32-bit field it is cast to; the limit is about 178
    // million channels. The description chunk is already in the stream when this throws.
    if (bytes > static_cast<std::size_t>(INT32_MAX / 2))
        throw EFileWrite();
    WriteChunkHeader(static_cast<std::int32_t>(bytes), kChannelsVersion, kChannelsTag, stream);
    for (const LoggedChannel& channel : channels)
        WriteLoggedChannel(stream, channel);
    // Buffered output may fail only when it is pushed out, so the state is tested after the flush.
    stream.flush();
    if (!stream)
        throw EFileWrite();
}

std::string LoggingSetupFileTypeName()
{
    return "Logging Setup";
}

// The digit is appended as given, without a check: '3' makes LN3.
std::string LoggingSetupFileExtension(char digit)
{
    return std::string("LN") + digit;
}

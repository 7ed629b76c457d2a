/*
 * Reads the channel information table behind a channel order block, and later copies the loaded
 * telemetry into the document that keeps it.
 */
#include "config/file/device_config_filer_t.h"

#include "foundation/stream_io.h"


namespace configblocks {

void ReadChannelInfoTable(std::istream& stream, CTelemetry2& telemetry)
{
    const std::streampos start = stream.tellg();
    TFileChunkHeader header;
    ReadChunkHeader(header, stream);
    // Length includes the header just read, so only Length minus kSize bytes remain to be skipped.
    if (header.Version != CBlobTable::kTableVersion) {
        CheckFileFormat(header.Length >= static_cast<std::int32_t>(TFileChunkHeader::kSize));
        ReadConfigBlockBody(stream, std::int64_t(header.Length) - static_cast<std::int64_t>(TFileChunkHeader::kSize));
        return;
    }
    // The table reads its own header, so the stream goes back to the chunk's start; a stream that
    // can't seek fails here.
    CheckFileFormat(start != std::streampos(-1) && static_cast<bool>(stream.seekg(start)));
    CBlobTable table;
    table.Read(stream);
    telemetry.LoadChannelInfo(table);
}

void TakeOverTelemetry(const CTelemetry2& from, CTelemetry2& to, bool channelInfoRead)
{
    if (channelInfoRead) {
        to.ClearChannelInfo();
        for (const CTelemetry2::CBlobChannelInfo& info : from.GetChannelInfos())
            to.AddChannelInfo(info);
    }
    if (from.HasSecurity())
        to.CopySecurityFrom(from);
}

} // namespace configblocks

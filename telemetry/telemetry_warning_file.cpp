/*
 * Saves a warning list as a description chunk followed by one chunk per warning, and loads it
 * again. Reading looks at the version in the first header: the current layout, or a newer one the
 * user accepts, goes through ReadWarnings, while the old layout is first collected as limit
 * records and then converted into warnings. Both ways end in Add, so loaded warnings are appended
 * to what the list already holds.
 */
#include "telemetry/telemetry_warning_list.h"

#include "foundation/file_chunk.h"
#include "foundation/file_exceptions.h"
#include "foundation/file_open.h"
#include "foundation/file_utils.h"
#include "foundation/prompt.h"
#include "foundation/stream_io.h"
#include "platform/ansi_text.h"

#include <filesystem>
#include <fstream>

namespace {

constexpr const char* kListTag = "CHANLST";
constexpr const char* kWarningTag = "TELWARN";
constexpr const char* kDescription = "Telemetry Warning List";
constexpr std::int32_t kPre21Version = 1;
constexpr std::size_t kPre21RecordSize = 64;

std::int16_t ShortAt(const unsigned char* bytes)
{
    // Low byte first, whatever the host's byte order. Bytes 0x9C and 0xFF give 0xFF9C, which as a
    // signed 16-bit value is -100.
    return static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
}

bool AskLoadNewerVersion(const std::string& title)
{
    const std::string text = "The warning file \"" + title +
        "\" has been saved by a newer version\nof this program.  This warning file may not load "
        "correctly.\n\nAttempt to load the file anyway ?";
    return ShowMessageBox(AnsiToUnicode(text), AnsiToUnicode("Loading " + title),
                          MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

COMPARISON LimitComparison(std::int16_t channel, std::int16_t limit, eCOMPARE_TYPE op)
{
    COMPARISON comparison;
    comparison.Channel = channel;
    comparison.Value = limit;
    comparison.Operator = op;
    // Each limit opens its own row, so either one is enough to fire. In a shared row a value would
    // have to be below the low and above the high limit at once.
    comparison.NewRow = 1;
    return comparison;
}

} // namespace

void CTelemetryWarningList::WriteFile(const std::string& fileName) const
{
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out)
        throw EFileWrite(fileName);
    WriteStream(out);
    // Buffered data may reach the disk only on close, so the stream is tested again afterwards;
    // otherwise a full disk could go unnoticed.
    out.close();
    if (!out)
        throw EFileWrite(fileName);
}

void CTelemetryWarningList::WriteStream(std::ostream& stream) const
{
    TFileDescriptionBlock block;
    block.SetDescription(kDescription);
    // The count includes the description chunk: three warnings are stored as 4, and the readers
    // start at 1 to get three passes.
    block.ChunkCount = GetCount() + 1;
    block.EndMarker = TFileDescriptionBlock::kEndMarker;
    WriteChunkHeader(static_cast<std::int32_t>(TFileDescriptionBlock::kSize), kFileVersion, kListTag, stream);
    StreamWriteDescriptionBlock(block, stream);
    for (const CTelemetryWarning& warning : m_warnings)
        warning.Write(stream);
}

void CTelemetryWarningList::ReadFile(const std::string& fileName, bool ask)
{
    std::error_code error;
    // The error code overload does not throw, so a path that cannot be queried is reported as
    // missing too.
    if (!std::filesystem::exists(fileName, error))
        throw Exception("File does not exist: " + fileName);
    // Only a regular file: a pipe chosen in the dialog must not hold the program.
    const std::unique_ptr<std::istream> in = OpenFileForRead(fileName);
    ReadStream(*in, ExtractFileTitle(fileName), ask);
}

void CTelemetryWarningList::ReadStream(std::istream& stream, const std::string& title, bool ask)
{
    TFileChunkHeader header;
    ReadChunkHeader(header, stream);
    CheckFileFormat(header.TagText() == kListTag);
    if (header.Version < kFileVersion) {
        // Among the older versions just this one has a reader; the versions between it and the
        // current one are refused.
        CheckFileVersion(header.Version == kPre21Version);
        Pre21Records records;
        ReadPre21Records(stream, records);
        UpgradePre21Records(records);
        // Set after the conversion has gone through, so a failed read does not mark the list as
        // upgraded.
        Upgraded = true;
        return;
    }
    // With ask false a newer file is read without a question. Declining raises the same exception
    // type as an unsupported version.
    if (header.Version > kFileVersion && ask && !AskLoadNewerVersion(title))
        throw EFileVersion();
    ReadWarnings(stream);
}

void CTelemetryWarningList::ReadWarnings(std::istream& stream)
{
    TFileDescriptionBlock block;
    StreamReadDescriptionBlock(block, stream);
    // Each record is read against the stream: a count beyond the file ends
    // in EFileFormat at its end, never in a reservation of that size.
    for (std::int64_t i = 1; i < block.ChunkCount; ++i) {
        // A record with a bad count leaves the new warning empty.
        CTelemetryWarning warning;
        warning.Read(stream);
        Add(warning);
    }
}

void CTelemetryWarningList::ReadPre21Records(std::istream& stream, Pre21Records& records)
{
    TFileDescriptionBlock block;
    StreamReadDescriptionBlock(block, stream);
    for (std::int64_t i = 1; i < block.ChunkCount; ++i) {
        TFileChunkHeader header;
        ReadChunkHeader(header, stream);
        CheckFileFormat(header.TagText() == kWarningTag);
        CheckFileVersion(header.Version == kPre21Version);
        unsigned char bytes[kPre21RecordSize];
        // The fields fill the first 10 of the 64 bytes. The whole record is still read, so that
        // the stream stands at the next chunk header.
        ReadStreamBlock(stream, bytes, sizeof bytes);
        TelemWarning_Pre21 record;
        record.Channel = ShortAt(bytes);
        record.LowLimit = ShortAt(bytes + 2);
        record.LowEnabled = ShortAt(bytes + 4);
        record.HighLimit = ShortAt(bytes + 6);
        record.HighEnabled = ShortAt(bytes + 8);
        records.emplace(record.Channel, record);
    }
}

void CTelemetryWarningList::UpgradePre21Records(const Pre21Records& records)
{
    for (const auto& [channel, record] : records) {
        CTelemetryWarning warning;
        if (record.LowEnabled != 0)
            warning.AddCondition(LimitComparison(channel, record.LowLimit, COMPARE_LESS));
        if (record.HighEnabled != 0)
            warning.AddCondition(LimitComparison(channel, record.HighLimit, COMPARE_GREATER));
        // A record with neither limit enabled has nothing to compare and is dropped, so the list
        // can end up shorter than the file.
        if (warning.Count == 0)
            continue;
        // The old record supplies no message, so the text of the conditions serves as one. It has
        // to be built after they have been added.
        warning.Message = warning.GetConditionsText();
        warning.Enabled = true;
        Add(warning);
    }
}

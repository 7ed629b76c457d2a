/*
 * Reads and writes a comms setup file as two chunks, a description block and then one record. Both
 * kinds share ReadFile and WriteFile, which differ by kind only in the tags, the record size and
 * the converter called. Reading checks each header before using what follows it, then either takes
 * a current record directly or upgrades an older one through the converters. A short list shared
 * by all filers links the records read lately to their description blocks, so that a later write
 * can repeat the block.
 */
#include "commssetup/device_comms_filer.h"

#include "conversion/converter_chains.h"
#include "foundation/file_chunk.h"
#include "foundation/file_exceptions.h"
#include "foundation/stream_io.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

namespace {

constexpr const char* kFileType = "Communications Setup";
constexpr const char* kDescription = "Communications setup file";
constexpr std::int32_t kDescriptionVersion = 1;
constexpr std::int32_t kDescriptionChunks = 2;
constexpr std::int32_t kDescriptionChunkLength = 256;
// The digit in the extension is not the record chunk's version: a file ending in 7 is written with
// kRecordVersion, which is 9.
constexpr char kCurrentDigit = '7';
constexpr char kOldestDigit = '1';

struct FileKindTags {
    const char* DescriptionTag;
    const char* RecordTag;
    std::size_t RecordBytes;
};

// For "CR" this gives "*.CR6;*.CR5;*.CR4;*.CR3;*.CR2;*.CR1", newest first. The literals 6 and 5
// follow from kCurrentDigit and have to move with it.
std::string OldFilter(const std::string& prefix)
{
    std::string filter = "*." + prefix + '6';
    for (char digit = '5'; digit >= kOldestDigit; --digit)
        filter += ";*." + prefix + digit;
    return filter;
}

std::string OldDescription(const std::string& prefix)
{
    return "*." + prefix + kOldestDigit + " ... *." + prefix + '6';
}

// Only the first three characters after the dot count, so "a.CR7x" passes as CR7 while "a.cr7" and
// "a.CR8" do not. A name without an extension is refused before substr, which would throw on an
// empty string.
bool HasVersionExtension(const std::string& fileName, const std::string& prefix)
{
    const std::string dotted = std::filesystem::path(fileName).extension().string();
    if (dotted.empty())
        return false;
    const std::string extension = dotted.substr(1, 3);
    for (char digit = kCurrentDigit; digit >= kOldestDigit; --digit)
        if (extension == prefix + digit)
            return true;
    return false;
}

// The description blocks of the current-version files read lately, by the
// record they held: a record written back unchanged goes out with its file's
// own block, every byte of it (older writers left bytes of their own there).
struct ReadDescription {
    bool Rs232 = false;
    std::vector<std::uint8_t> Record;
    TFileDescriptionBlock Description;
};

// Guards g_read, which every filer in the program shares, whatever thread it runs on.
std::mutex g_readLock;
std::deque<ReadDescription> g_read;
constexpr std::size_t kReadKept = 8;

// The newest entry goes to the front and the ninth falls off the back. The same record read twice
// is entered twice, and the search then meets the later block first.
void RememberDescription(bool rs232, const std::uint8_t* record, std::size_t size, const TFileDescriptionBlock& block)
{
    const std::lock_guard<std::mutex> lock(g_readLock);
    g_read.push_front({rs232, std::vector<std::uint8_t>(record, record + size), block});
    if (g_read.size() > kReadKept)
        g_read.pop_back();
}

// Matches on kind and on every byte of the record, so a single edited byte means no match. The
// size is compared before the bytes, which keeps std::equal within the caller's record. The block
// is returned as a copy, since the entry may be dropped once the lock is released.
std::optional<TFileDescriptionBlock> DescriptionRead(bool rs232, const std::uint8_t* record, std::size_t size)
{
    const std::lock_guard<std::mutex> lock(g_readLock);
    for (const ReadDescription& read : g_read)
        if (read.Rs232 == rs232 && read.Record.size() == size && std::equal(read.Record.begin(), read.Record.end(), record))
            return read.Description;
    return std::nullopt;
}

// The block for a record that matches none read lately, such as a new or edited one.
TFileDescriptionBlock CommsDescription()
{
    TFileDescriptionBlock block;
    block.SetDescription(kDescription);
    block.ChunkCount = kDescriptionChunks;
    block.FileKind = 0;
    block.EndMarker = TFileDescriptionBlock::kEndMarker;
    return block;
}

} // namespace

CDeviceCommsFiler::CDeviceCommsFiler(CDeviceConfig* config)
    : m_config(config), m_converters(std::make_unique<CCfgConvertRunner>())
{
    AddRQVConverters(*m_converters);
}

// Defined here, not in the header, because the unique_ptr needs the full type of CCfgConvertRunner
// to delete it.
CDeviceCommsFiler::~CDeviceCommsFiler()
{
    m_converters->Clear();
}

std::string CDeviceCommsFiler::GetRs232FileType() { return kFileType; }
std::string CDeviceCommsFiler::GetCanFileType() { return kFileType; }
std::string CDeviceCommsFiler::GetRs232Extension() { return Rs232ExtensionOfVersion(kCurrentDigit); }
std::string CDeviceCommsFiler::GetCanExtension() { return CanExtensionOfVersion(kCurrentDigit); }
std::string CDeviceCommsFiler::Rs232ExtensionOfVersion(char digit) { return std::string("CR") + digit; }
std::string CDeviceCommsFiler::CanExtensionOfVersion(char digit) { return std::string("CC") + digit; }
std::string CDeviceCommsFiler::GetRs232OldFilter() { return OldFilter("CR"); }
std::string CDeviceCommsFiler::GetCanOldFilter() { return OldFilter("CC"); }
std::string CDeviceCommsFiler::GetRs232OldDescription() { return OldDescription("CR"); }
std::string CDeviceCommsFiler::GetCanOldDescription() { return OldDescription("CC"); }

bool CDeviceCommsFiler::IsRs232FileName(const std::string& fileName)
{
    return HasVersionExtension(fileName, "CR");
}

bool CDeviceCommsFiler::IsCanFileName(const std::string& fileName)
{
    return HasVersionExtension(fileName, "CC");
}

// Version 4, for example, gives 210. The default serves version 9 but would also take any unknown
// number, so ReadFile checks the range before it calls this.
std::int16_t CDeviceCommsFiler::BlockVersionToConfigVersion(std::int32_t blockVersion)
{
    switch (blockVersion) {
    case 1: return 120;
    case 2: return 140;
    case 3: return 150;
    case 4: return 210;
    case 5: return 300;
    case 6: return 320;
    case 7: return 400;
    case 8: return 430;
    default: return 440;
    }
}

namespace {

// RecordBytes is the size of the current layout. WriteFile and ReadFile rely on it for the length
// of the bare record pointer they are given.
const FileKindTags& TagsOf(bool rs232)
{
    static const FileKindTags kRs232 {"COMSETR", "RS232I_", RS232_COMMS_SETUP::kBytes};
    static const FileKindTags kCan {"COMSETV", "CANI___", CAN_COMMS_SETUP::kBytes};
    return rs232 ? kRs232 : kCan;
}

} // namespace

void CDeviceCommsFiler::WriteRs232File(const RS232_COMMS_SETUP& setup, std::ostream& stream) const
{
    WriteFile(Kind::Rs232, setup.Bytes.data(), stream);
}

void CDeviceCommsFiler::WriteCanFile(const CAN_COMMS_SETUP& setup, std::ostream& stream) const
{
    WriteFile(Kind::Can, setup.Bytes.data(), stream);
}

void CDeviceCommsFiler::ReadRs232File(RS232_COMMS_SETUP& setup, std::istream& stream)
{
    ReadFile(Kind::Rs232, setup.Bytes.data(), stream);
}

void CDeviceCommsFiler::ReadCanFile(CAN_COMMS_SETUP& setup, std::istream& stream)
{
    ReadFile(Kind::Can, setup.Bytes.data(), stream);
}

// Always writes the current layout, so the converters are not involved. The order of the calls is
// the order in the file: description header, description block, record chunk.
void CDeviceCommsFiler::WriteFile(Kind kind, const std::uint8_t* record, std::ostream& stream) const
{
    const FileKindTags& tags = TagsOf(kind == Kind::Rs232);
    WriteChunkHeader(static_cast<std::int32_t>(TFileDescriptionBlock::kSize), kDescriptionVersion,
                     tags.DescriptionTag, stream);
    const std::optional<TFileDescriptionBlock> read = DescriptionRead(kind == Kind::Rs232, record, tags.RecordBytes);
    StreamWriteDescriptionBlock(read ? *read : CommsDescription(), stream);
    WriteChunk(record, static_cast<std::int32_t>(tags.RecordBytes), kRecordVersion, tags.RecordTag, stream);
}

// Each check raises on failure and ends the read. The output record is not touched until both
// headers have passed, but a stream that ends inside the record may leave it partly filled.
void CDeviceCommsFiler::ReadFile(Kind kind, std::uint8_t* record, std::istream& stream)
{
    const bool rs232 = kind == Kind::Rs232;
    const FileKindTags& tags = TagsOf(rs232);

    TFileChunkHeader header;
    ReadChunkHeader(header, stream);
    CheckFileFormat(header.TagText() == tags.DescriptionTag);
    CheckFileVersion(header.Version == kDescriptionVersion);
    CheckFileFormat(header.Length == kDescriptionChunkLength);
    TFileDescriptionBlock description;
    StreamReadDescriptionBlock(description, stream);
    CheckFileFormat(description.ChunkCount == kDescriptionChunks);

    ReadChunkHeader(header, stream);
    CheckFileFormat(header.TagText() == tags.RecordTag);
    // Tested before the mapping below, which would turn a version 10 into 440 as if it were 9.
    CheckFileVersion(header.Version >= 1 && header.Version <= kRecordVersion);
    const std::int16_t configVersion = BlockVersionToConfigVersion(header.Version);
    const std::int32_t size = rs232 ? m_converters->GetRS232SectionSize(configVersion)
                                    : m_converters->GetCANSectionSize(configVersion);
    // A size of zero or less means there is no layout to read for this version. It must be ruled
    // out before the size is cast to unsigned for the buffer.
    CheckFileVersion(size > 0);
    // The length stored in a chunk header counts the header itself, so the record's own size is
    // that much smaller.
    CheckFileFormat(header.Length == size + static_cast<std::int32_t>(TFileChunkHeader::kSize));

    if (header.Version == kRecordVersion) {
        // The layout of the current record: its size is the record's own.
        CheckFileFormat(static_cast<std::size_t>(size) == tags.RecordBytes);
        // Goes straight into the caller's record, which holds exactly RecordBytes; the check above
        // ties the file's size to it.
        ReadStreamBlock(stream, record, tags.RecordBytes);
        // Done after the record has been read, because its bytes are the key the block is found
        // by.
        RememberDescription(rs232, record, tags.RecordBytes, description);
        return;
    }
    // An older record is read into a buffer of its own size, as its layout differs from the
    // caller's. Its description block is not remembered, since the block belongs to the old file.
    std::vector<std::uint8_t> old(static_cast<std::size_t>(size));
    ReadStreamBlock(stream, old.data(), old.size());
    const bool converted = rs232 ? m_converters->ConvertRS232Section(old.data(), configVersion, record)
                                 : m_converters->ConvertCANSection(old.data(), configVersion, record);
    CheckFileFormat(converted);
}

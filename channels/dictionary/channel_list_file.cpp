// Reading and writing channel list files: a header chunk with a description
// block, then channel and category record chunks.
#include "channels/dictionary/channel_list_file.h"
#include "channels/channel_list_generation.h"

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_exceptions.h"
#include "foundation/file_chunk.h"
#include "foundation/file_exceptions.h"
#include "foundation/stream_io.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Low byte first whatever the host's byte order. The value goes through the unsigned type so the
// shift brings in no sign bits: -2 becomes 0xFFFE and is stored as FE FF.
void Put16(unsigned char* at, std::int16_t value)
{
    const auto u = static_cast<std::uint16_t>(value);
    at[0] = static_cast<unsigned char>(u & 0xFF);
    at[1] = static_cast<unsigned char>(u >> 8);
}

// Undoes Put16: FE FF gives 0xFFFE, and the last cast turns that back into -2.
std::int16_t Get16(const unsigned char* at)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(at[0] | (at[1] << 8)));
}

void WriteHeaderChunk(std::ostream& stream)
{
    // The length covers the description block alone; the records after it are chunks with headers
    // of their own.
    WriteChunkHeader(static_cast<std::int32_t>(TFileDescriptionBlock::kSize), kChannelListVersion, kChannelListTag,
                     stream);
}

// chunkCount includes the header chunk itself, so a file without records has 1 and one with three
// records has 4.
TFileDescriptionBlock DescriptionBlock(const std::string& text, std::int16_t kind, std::int32_t chunkCount)
{
    TFileDescriptionBlock block;
    block.SetDescription(text);
    block.ChunkCount = chunkCount;
    block.FileKind = kind;
    block.EndMarker = TFileDescriptionBlock::kEndMarker;
    return block;
}

// The name of a category record: count bytes of which the text up to the
// first NUL counts. Read a block at a time, so a length that the file cannot back
// fails at its end instead of allocating first.
std::string ReadRecordName(std::istream& stream, std::int64_t count)
{
    std::string name;
    bool ended = false;
    char block[4096];
    while (count > 0) {
        // The last block may be shorter: a count of 5000 is read as 4096 and then 904 bytes.
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(count, sizeof block));
        ReadStreamBlock(stream, block, n);
        count -= static_cast<std::int64_t>(n);
        // Bytes after the NUL are dropped but still read, so that the stream stands at the next
        // chunk header afterwards.
        if (ended)
            continue;
        // Without a NUL find returns the block's end: the whole block is appended and the name
        // goes on in the next one.
        const char* nul = std::find(block, block + n, '\0');
        name.append(block, static_cast<std::size_t>(nul - block));
        ended = nul != block + n;
    }
    return name;
}

// A bulk update that ends however the read ends, so a failed read still
// leaves a linked list behind.
class UpdateScope {
public:
    UpdateScope(ChannelListImp& list, bool active) : m_list(list), m_active(active)
    {
        if (m_active)
            m_list.BeginUpdate();
    }
    ~UpdateScope()
    {
        // EndUpdate rebuilds all links from the ids in the records, then renumbers.
        if (m_active)
            m_list.EndUpdate();
    }
    UpdateScope(const UpdateScope&) = delete;
    UpdateScope& operator=(const UpdateScope&) = delete;

private:
    ChannelListImp& m_list;
    bool m_active;
};

} // namespace

// Raises on a wrong tag or version before the list is touched. A failure among the records comes
// later: those already read stay in the list.
void ChannelList::Read(std::istream& stream, int flags, ChanIdFilter* filter)
{
    TFileChunkHeader header;
    ReadChunkHeader(header, stream);
    if (header.TagText() != kChannelListTag)
        throw EFileFormat();
    if (header.Version != kChannelListVersion)
        throw EFileVersion();

    TFileDescriptionBlock block;
    StreamReadDescriptionBlock(block, stream);
    ChannelReadMode mode;
    mode.Overrides = block.FileKind == LocaleOverrideList || block.FileKind == UserOverrideList;
    mode.Flags = flags;
    mode.Filter = filter;

    // Overrides alter what is listed and an added list joins it, so both need the present content
    // kept.
    if (!mode.Overrides && block.FileKind != AddToChannelList)
        Clear();
    // Linking once at the end lets a channel name a category whose record comes later, as in the
    // order WriteChannelListFile uses. Overrides change no links and need no relinking.
    UpdateScope update(*this, !mode.Overrides);
    // Starts at 1 because the count includes the header chunk already read: a count of 4 means
    // three records, and 1 means none.
    for (std::int32_t i = 1; i < block.ChunkCount; ++i) {
        TFileChunkHeader record;
        ReadChunkHeader(record, stream);
        const std::string tag = record.TagText();
        if (tag == kChannelRecordTag)
            ReadChannelRecord(record, stream, mode);
        else if (tag == kCategoryRecordTag)
            ReadCategoryRecord(record, stream, mode);
        else
            throw EFileFormat();
    }
}

void ChannelListImp::ReadChannelRecord(const TFileChunkHeader& header, std::istream& stream,
                                       const ChannelReadMode& mode)
{
    CHANNEL_LIST_ENTRY entry;
    // The version picks the record's size and decoder; both versions end up as the same entry
    // type.
    if (header.Version == kOldChannelRecordVersion) {
        unsigned char bytes[kChannelListEntryV1Size];
        ReadStreamBlock(stream, bytes, sizeof bytes);
        entry = DecodeChannelListEntryV1(bytes);
    } else if (header.Version == kChannelRecordVersion) {
        unsigned char bytes[CHANNEL_LIST_ENTRY::kSize];
        ReadStreamBlock(stream, bytes, sizeof bytes);
        entry = DecodeChannelListEntry(bytes);
    } else {
        throw EFileVersion();
    }
    // Tested only after the whole record is read, so that a refused channel still leaves the
    // stream at the next one.
    if (mode.Filter != nullptr && !mode.Filter->Accept(entry.Id))
        return;

    const ListedChannel channel(entry);
    if (!mode.Overrides) {
        // InsertChannel keeps the channel already listed and returns false, which ends the read
        // here.
        if (!InsertChannel(channel))
            throw EDuplicateIdentifier();
        return;
    }
    // An override for a channel that is not listed is skipped; it never adds one.
    ListedChannel* found = FindChannel(channel.Id);
    if (found == nullptr)
        return;
    ListedChannel& listed = *found;
    BumpChannelListGeneration();
    if ((mode.Flags & ReadNameOverrides) != 0) {
        // Goes through RenameChannel because the name index has to drop the old name and take the
        // new one.
        if (channel.NameOverridden && channel.Name != listed.Name)
            RenameChannel(listed, channel.Name);
        if (channel.AbbreviationOverridden && channel.Abbreviation != listed.Abbreviation)
            listed.Abbreviation = channel.Abbreviation;
    }
    // Both the caller's flag and the record's own mark are needed; either one missing leaves the
    // units as they were.
    if ((mode.Flags & ReadUnitsOverrides) != 0 && channel.UnitsOverridden && channel.Units != listed.Units)
        listed.Units = channel.Units;
}

void ChannelListImp::ReadCategoryRecord(const TFileChunkHeader& header, std::istream& stream,
                                        const ChannelReadMode& mode)
{
    if (header.Version != kCategoryRecordVersion)
        throw EFileVersion();
    // Too short for its own fixed part.
    if (header.Length < kCategoryRecordFixedLength)
        throw EFileFormat();
    // The 32 bytes of kCategoryRecordFixedLength include the chunk header, already read, which
    // leaves 16 here. Bytes 10 to 15 are read but not used.
    unsigned char fixed[16];
    ReadStreamBlock(stream, fixed, sizeof fixed);

    ListedCategory category;
    category.Id = Get16(fixed + 0);
    category.IconFlag = Get16(fixed + 2) != 0;
    category.ParentId = Get16(fixed + 4);
    category.Order = Get16(fixed + 6);
    category.NameOverridden = Get16(fixed + 8) != 0;
    // The rest of the record is the name: a length of 40 leaves 8 bytes, seven letters and the
    // NUL. A length of exactly 32 gives an empty name.
    category.Name = ReadRecordName(stream, std::int64_t(header.Length) - kCategoryRecordFixedLength);

    if (!mode.Overrides) {
        // Checked here because InsertCategory passes over a listed id without a word.
        if (m_categories.count(category.Id) != 0)
            throw EDuplicateIdentifier();
        InsertCategory(category);
        return;
    }
    const auto it = m_categories.find(category.Id);
    if (it == m_categories.end())
        return;
    // The name is all an override can change in a category; the record's icon flag, parent and
    // order are ignored.
    if (category.NameOverridden && category.Name != it->second.Name && (mode.Flags & ReadNameOverrides) != 0) {
        it->second.Name = category.Name;
        BumpChannelListGeneration();
    }
}

void ChannelListImp::WriteChannelRecord(const ListedChannel& channel, std::ostream& stream)
{
    unsigned char bytes[CHANNEL_LIST_ENTRY::kSize];
    EncodeChannelListEntry(channel.ToEntry(), bytes);
    WriteChunk(bytes, static_cast<std::int32_t>(sizeof bytes), kChannelRecordVersion, kChannelRecordTag, stream);
}

void ChannelListImp::WriteCategoryRecord(const ListedCategory& category, std::ostream& stream)
{
    // Fixed part, the name and its NUL.
    if (category.Name.size() > std::size_t(std::numeric_limits<std::int32_t>::max() - kCategoryRecordFixedLength - 1))
        throw EFileWrite();
    // Leaves out the chunk header, unlike kCategoryRecordFixedLength: a name of 5 letters gives 16
    // + 5 + 1 = 22.
    const auto bodyLength = static_cast<std::int32_t>(16 + category.Name.size() + 1);
    // Zeroed so that bytes 10 to 15, which no field fills, have a fixed value in the file.
    unsigned char fixed[16] = {};
    Put16(fixed + 0, category.Id);
    Put16(fixed + 2, category.IconFlag ? 1 : 0);
    Put16(fixed + 4, category.ParentId);
    Put16(fixed + 6, category.Order);
    Put16(fixed + 8, category.NameOverridden ? 1 : 0);
    WriteChunkHeader(bodyLength, kCategoryRecordVersion, kCategoryRecordTag, stream);
    WriteStreamBlock(stream, fixed, sizeof fixed);
    WriteStreamBlock(stream, category.Name.c_str(), category.Name.size() + 1);
}

// Writes only what differs from base. The number of records is known only after both loops, so the
// description block is written twice.
void ChannelList::WriteOverrides(const ChannelList& base, bool userFile, std::ostream& stream,
                                 ChanIdFilter* filter) const
{
    const std::string text = userFile ? kUserFileDescription : kLocaleFileDescription;
    const std::int16_t kind = userFile ? UserOverrideList : LocaleOverrideList;

    WriteHeaderChunk(stream);
    // A position of -1 marks a stream that cannot go back, which matters only once a record has
    // been written.
    const std::streampos blockPosition = stream.good() ? stream.tellp() : std::streampos(-1);
    StreamWriteDescriptionBlock(DescriptionBlock(text, kind, 1), stream);

    std::int32_t records = 0;
    for (const auto& [id, channel] : m_channels) {
        const ListedChannel* baseChannel = base.FindChannel(id);
        // A channel that base lacks has nothing to be compared with and is left out.
        if (baseChannel == nullptr || (filter != nullptr && !filter->Accept(id)))
            continue;
        const ListedChannel overrides = ListedChannel::MakeOverrides(*baseChannel, channel);
        if (overrides.HasOverrides()) {
            WriteChannelRecord(overrides, stream);
            ++records;
        }
    }
    for (const auto& [id, category] : m_categories) {
        const auto baseIt = base.m_categories.find(id);
        if (baseIt == base.m_categories.end())
            continue;
        const ListedCategory overrides = ListedCategory::MakeOverrides(baseIt->second, category);
        if (overrides.NameOverridden) {
            WriteCategoryRecord(overrides, stream);
            ++records;
        }
    }
    // The block already says 1 chunk, which is right for a file without records, so no seek is
    // needed.
    if (records == 0)
        return;

    // The count goes back into the block written before the records; a
    // stream that cannot go back would leave a file that lies about itself.
    if (blockPosition == std::streampos(-1) || !stream.good() || !stream.seekp(blockPosition))
        throw EFileWrite();
    // Same text and kind, so only the count changes: three records turn 1 into 4.
    StreamWriteDescriptionBlock(DescriptionBlock(text, kind, 1 + records), stream);
    // Back to the end, or whatever the caller writes next would land on the first record.
    if (!stream.seekp(0, std::ios_base::end))
        throw EFileWrite();
}

void WriteChannelListFile(const ChannelList& list, ChannelListKind kind, const std::string& description,
                          std::ostream& stream)
{
    const std::size_t records = list.GetChannels().size() + list.GetCategories().size();
    // Stops one short of the int32 maximum, to leave room for the header chunk in the count.
    if (records >= std::size_t(std::numeric_limits<std::int32_t>::max()))
        throw EFileWrite();
    WriteHeaderChunk(stream);
    // The count is known beforehand here, so this also works on a stream that cannot seek.
    StreamWriteDescriptionBlock(DescriptionBlock(description, kind, static_cast<std::int32_t>(1 + records)), stream);
    for (const auto& [id, channel] : list.GetChannels())
        ChannelListImp::WriteChannelRecord(channel, stream);
    for (const auto& [id, category] : list.GetCategories())
        ChannelListImp::WriteCategoryRecord(category, stream);
}

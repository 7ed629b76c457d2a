/*
 * Stores groups of zeroed sensors as lines of text and reads them back, and gives the group list
 * its deep copy and comparison. Writer and reader mirror each other: a count or length comes
 * before what it measures, and each empty line closing an entry or a group is matched by one
 * SkipOne. A line added or removed on one side must change on the other too, or the following
 * items are read out of place.
 */
#include "config/document/zero_sensors.h"

#include <limits>
#include <locale>
#include <sstream>

namespace {

// A file holds one group per set of sensors zeroed together; these bound
// what a damaged count can make the reader attempt.
constexpr std::int64_t kMaxGroups = 100000;
constexpr std::int64_t kMaxEntries = 100000;
constexpr std::int64_t kMaxNameBytes = 65535;

void WriteItem(std::ostream& stream, const std::string& item)
{
    stream << item << '\n';
}

void WriteEmptyLine(std::ostream& stream)
{
    stream << '\n';
}

// The classic locale keeps digit grouping and decimal commas out of the text, whatever the
// program's locale: 1234567 is never written as 1,234,567.
template <class T>
std::string Decimal(T value)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

void WriteEntry(std::ostream& stream, const CZeroSensorInfo& info)
{
    WriteItem(stream, Decimal(static_cast<int>(info.GetChannelId())));
    WriteItem(stream, Decimal(info.GetMethod()));
    WriteItem(stream, Decimal(info.GetZeroValue()));
}

void WriteGroup(std::ostream& stream, const CZeroSensorInfoGroup& group)
{
    // The length in bytes goes first, so a name may itself contain line breaks.
    WriteItem(stream, Decimal(group.GetName().size()));
    WriteItem(stream, group.GetName());
    const auto& infos = group.GetInfos();
    WriteItem(stream, Decimal(infos.size()));
    for (const CZeroSensorInfo& info : infos) {
        WriteEntry(stream, info);
        WriteEmptyLine(stream);
    }
    WriteEmptyLine(stream); // end of the entry list
    WriteEmptyLine(stream); // end of the group
}

// Reads the text items back: each number is followed by one character that
// is skipped, whatever it is, as the writer's counterpart always did.
class CItemReader {
public:
    explicit CItemReader(std::istream& stream) : m_stream(stream) {}

    // Extraction skips leading white space, then one character after the digits is consumed. A
    // number that ends the stream therefore fails.
    template <class T>
    bool Number(T& value)
    {
        m_stream >> value;
        return m_stream && SkipOne();
    }

    // The limit is checked before the caller loops or reads on the strength of the count.
    bool Count(std::int64_t& count, std::int64_t limit)
    {
        return Number(count) && count >= 0 && count <= limit;
    }

    bool Text(std::int64_t bytes, std::string& text)
    {
        // Read in pieces so a false length costs no more than the stream holds.
        text.clear();
        char buffer[4096];
        // A name of 5000 bytes is read as 4096 and then 904; a piece that comes up short ends the
        // read with false.
        while (bytes > 0) {
            const auto piece = static_cast<std::streamsize>(std::min<std::int64_t>(bytes, sizeof buffer));
            m_stream.read(buffer, piece);
            if (m_stream.gcount() != piece)
                return false;
            text.append(buffer, static_cast<std::size_t>(piece));
            bytes -= piece;
        }
        return SkipOne();
    }

    bool SkipOne() { return m_stream.get() != std::char_traits<char>::eof(); }

private:
    std::istream& m_stream;
};

bool ReadEntry(CItemReader& reader, std::vector<CZeroSensorInfo>& infos)
{
    int channelId = 0;
    // Read as a signed 64-bit number because extraction into an unsigned type accepts -1 and wraps
    // it to a large value; here the sign survives for the check below.
    std::int64_t method = 0;
    double zeroValue = 0;
    if (!reader.Number(channelId) || !reader.Number(method) || !reader.Number(zeroValue))
        return false;
    // Checked before narrowing, so that 40000 is refused and does not become channel -25536.
    if (channelId < std::numeric_limits<std::int16_t>::min() || channelId > std::numeric_limits<std::int16_t>::max())
        return false;
    // Unsigned text: a sign or a number past 32 bits is no method.
    if (method < 0 || method > std::numeric_limits<std::uint32_t>::max())
        return false;
    infos.emplace_back(static_cast<std::int16_t>(channelId), static_cast<std::uint32_t>(method), zeroValue);
    return reader.SkipOne();
}

bool ReadGroup(CItemReader& reader, CZeroSensorInfoGroup& group)
{
    std::int64_t nameBytes = 0;
    std::string name;
    if (!reader.Count(nameBytes, kMaxNameBytes) || !reader.Text(nameBytes, name))
        return false;
    // The name ends at its first null character; without one, find returns npos and substr keeps
    // the whole text.
    group.SetName(name.substr(0, name.find('\0')));
    std::int64_t entries = 0;
    if (!reader.Count(entries, kMaxEntries))
        return false;
    for (std::int64_t n = 0; n < entries; ++n) {
        if (!ReadEntry(reader, group.GetInfos()))
            return false;
    }
    // These are the two empty lines that WriteGroup puts after its entries.
    return reader.SkipOne() && reader.SkipOne();
}

} // namespace

// The copies are complete before m_groups is replaced, so a failed allocation leaves the old list
// intact. Empty slots are copied as empty slots, which keeps the positions.
CZeroSensorPersistenceMgr& CZeroSensorPersistenceMgr::operator=(const CZeroSensorPersistenceMgr& other)
{
    if (this == &other)
        return *this;
    std::vector<std::unique_ptr<CZeroSensorInfoGroup>> copies;
    copies.reserve(other.m_groups.size());
    for (const auto& group : other.m_groups)
        copies.push_back(group ? std::make_unique<CZeroSensorInfoGroup>(*group) : nullptr);
    m_groups = std::move(copies);
    return *this;
}

// Order counts, since groups are compared position by position, and an empty slot equals only
// another empty slot.
bool CZeroSensorPersistenceMgr::operator==(const CZeroSensorPersistenceMgr& other) const
{
    if (m_groups.size() != other.m_groups.size())
        return false;
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        const CZeroSensorInfoGroup* a = m_groups[i].get();
        const CZeroSensorInfoGroup* b = other.m_groups[i].get();
        if ((a == nullptr) != (b == nullptr) || (a && !(*a == *b)))
            return false;
    }
    return true;
}

std::unique_ptr<CZeroSensorInfoGroup> CZeroSensorPersistenceMgr::CreateDefault()
{
    return std::make_unique<CZeroSensorInfoGroup>("Default");
}

void WriteZeroSensorGroupList(std::ostream& stream, const CZeroSensorPersistenceMgr& groups)
{
    // Empty slots are left out before counting, so that the count matches the groups written:
    // three slots with one empty give a count of 2.
    std::vector<const CZeroSensorInfoGroup*> present;
    for (const auto& group : groups.GetGroups()) {
        if (group)
            present.push_back(group.get());
    }
    WriteItem(stream, Decimal(present.size()));
    for (const CZeroSensorInfoGroup* group : present) {
        WriteGroup(stream, *group);
        WriteEmptyLine(stream);
    }
    WriteEmptyLine(stream);
    WriteEmptyLine(stream);
}

// Reads into a local list and hands it over only when the whole text was good; on failure groups
// keeps its contents. A count of 0 succeeds and empties the list.
bool ReadZeroSensorGroupList(std::istream& stream, CZeroSensorPersistenceMgr& groups)
{
    // Matches the locale the writer uses; the caller's own is put back before either return.
    const std::locale previous = stream.imbue(std::locale::classic());
    CItemReader reader(stream);
    CZeroSensorPersistenceMgr read;
    std::int64_t count = 0;
    bool ok = reader.Count(count, kMaxGroups);
    for (std::int64_t n = 0; ok && n < count; ++n) {
        auto group = std::make_unique<CZeroSensorInfoGroup>();
        ok = ReadGroup(reader, *group) && reader.SkipOne();
        // A nameless group is still read to its end, so the next one starts at the right place,
        // but it is not kept.
        if (ok && !group->GetName().empty())
            read.GetGroups().push_back(std::move(group));
    }
    // The closing empty lines carry nothing; the block's length bounds the text.
    stream.imbue(previous);
    if (!ok)
        return false;
    groups.GetGroups() = std::move(read.GetGroups());
    return true;
}

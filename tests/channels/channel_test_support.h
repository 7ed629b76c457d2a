/*
 * Gives channel list tests their input and the means to look at results. Entry and Category build
 * the records that SampleList puts into a small dictionary, and the walkers turn the list's
 * callbacks into plain vectors of ids. The byte builders spell out file chunks by hand, apart from
 * the record body, which comes from EncodeChannelListEntry, and ReadBytes feeds such bytes to a
 * list. ScriptedFileChoices takes over the open-file question for as long as it lives, so a test
 * can answer it from a script.
 */
#pragma once

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_file.h"
#include "channels/dictionary/open_file_seam.h"

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace chantest {

// A record with the given name and up to four (category, position) slots.
inline CHANNEL_LIST_ENTRY Entry(std::int16_t id, const std::string& name,
                                std::initializer_list<std::pair<std::int16_t, std::int16_t>> placements = {},
                                const std::string& abbreviation = std::string())
{
    CHANNEL_LIST_ENTRY entry;
    entry.Id = id;
    SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, name);
    SetFixedFieldText(entry.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize, abbreviation);
    entry.DataType = 0;
    entry.CheckRecommendedRate = 1;
    entry.NoAntiAliasFilter = 1;
    // Slots are filled from the front without a bound check, so callers must pass no more than
    // four placements.
    int s = 0;
    for (const auto& [category, position] : placements) {
        entry.CategoryIds[s] = category;
        entry.CategoryPositions[s] = position;
        ++s;
    }
    return entry;
}

inline ListedCategory Category(std::int16_t id, std::int16_t parent, std::int16_t order, const std::string& name)
{
    ListedCategory category;
    category.Id = id;
    category.ParentId = parent;
    category.Order = order;
    category.Name = name;
    return category;
}

// The user pointer must point to a vector of std::int16_t, as the cast can't check it.
inline bool CollectId(void* user, std::int16_t id, void*)
{
    static_cast<std::vector<std::int16_t>*>(user)->push_back(id);
    return true;
}

// Ids keep the order of the walk and aren't sorted, so a test can compare them with the positions
// it asked for.
inline std::vector<std::int16_t> ChannelsIn(const ChannelList& list, std::int16_t category)
{
    std::vector<std::int16_t> ids;
    list.ForEachChannelInCategory(category, CollectId, &ids, nullptr);
    return ids;
}

inline std::vector<std::int16_t> ChildrenOf(const ChannelList& list, std::int16_t category)
{
    std::vector<std::int16_t> ids;
    list.ForEachChildCategory(category, CollectId, &ids, nullptr);
    return ids;
}

inline std::vector<std::int16_t> Roots(const ChannelList& list)
{
    std::vector<std::int16_t> ids;
    list.ForEachRootCategory(CollectId, &ids, nullptr);
    return ids;
}

inline std::int16_t PositionIn(const ChannelList& list, std::int16_t channel, int slot)
{
    CHANNEL_LIST_ENTRY entry;
    // An unknown channel fails the test, but the function still goes on to return a position,
    // which then means nothing.
    EXPECT_TRUE(list.TryGetChannel(channel, entry));
    return entry.CategoryPositions[slot];
}

// A list with engine (1, root) holding temperatures (2) and pressures (3),
// and chassis (4, root); channels 10, 11 in 2, 20 in 3 and in 4.
inline ChannelList SampleList()
{
    ChannelList list;
    list.InsertCategory(Category(1, -1, 1, "Engine"));
    list.InsertCategory(Category(2, 1, 1, "Temperatures"));
    list.InsertCategory(Category(3, 1, 2, "Pressures"));
    list.InsertCategory(Category(4, -1, 2, "Chassis"));
    CHANNEL_LIST_ENTRY water = Entry(10, "Water Temp", {{2, 1}}, "WaterT");
    water.DecimalExponent = -1;
    list.AddChannel(water);
    list.AddChannel(Entry(11, "Oil Temp", {{2, 2}}, "OilT"));
    CHANNEL_LIST_ENTRY oil = Entry(20, "Oil Pressure", {{3, 1}, {4, 1}}, "OilP");
    // Type 1 with unit 4 is the pair that the filter tests call pressure and bar.
    oil.DataType = 1;
    oil.Units = 4;
    list.AddChannel(oil);
    return list;
}

inline std::string Le16(int v)
{
    const auto u = static_cast<std::uint16_t>(v);
    // Low byte first, so -2, as 0xFFFE, gives FE FF. The brace list makes a string of exactly two
    // characters, zero bytes included.
    return std::string{static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
}

// The 64-bit parameter lets counts above the signed 32-bit range be written; 4294967295 and -1
// both give FF FF FF FF.
inline std::string Le32(std::int64_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    std::string s;
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
    return s;
}

inline std::string Padded(const std::string& text, std::size_t size)
{
    std::string s = text;
    // Resizing also cuts a text longer than the field, which then has no closing zero.
    s.resize(size, '\0');
    return s;
}

inline std::string ChunkHeader(const std::string& tag, std::int32_t version, std::int64_t length)
{
    // This makes 8 + 4 + 4 = 16 bytes. The length is written as given, so it needn't match what
    // follows.
    return Padded(tag, 8) + Le32(version) + Le32(length);
}

// The header chunk of a channel list file.
inline std::string Header(std::int64_t chunkCount, int kind, const std::string& text = "Test")
{
    // The stated 256 includes the chunk header itself: 16 + 64 + 4 + 2 + 1 + 169 = 256.
    return ChunkHeader("CHANLST", 1, 256) + Padded(text, 64) + Le32(chunkCount) + Le16(kind) + '\x1A' +
           std::string(169, '\0');
}

inline std::string ChannelRecord(const CHANNEL_LIST_ENTRY& entry, std::int32_t version = 2)
{
    unsigned char bytes[CHANNEL_LIST_ENTRY::kSize];
    EncodeChannelListEntry(entry, bytes);
    return ChunkHeader("CHANL_D", version, 144) + std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

inline std::string FullFileBytes(const ChannelList& list, ChannelListKind kind = FullChannelList)
{
    std::ostringstream out(std::ios::out | std::ios::binary);
    WriteChannelListFile(list, kind, kMasterFileDescription, out);
    return out.str();
}

inline void ReadBytes(ChannelList& list, const std::string& bytes, int flags = ReadAllOverrides,
                      ChanIdFilter* filter = nullptr)
{
    std::istringstream in(bytes, std::ios::in | std::ios::binary);
    list.Read(in, flags, filter);
}

// Answers the filers' open-file questions from a script while it lives; a
// question beyond the script fails the test and is cancelled.
class ScriptedFileChoices : public IOpenFileSeam {
public:
    // The seam in place before is kept and put back at the end, so objects whose lives overlap
    // must be destroyed in reverse order.
    ScriptedFileChoices() : m_previous(SetOpenFileSeam(this)) {}
    ~ScriptedFileChoices() override
    {
        SetOpenFileSeam(m_previous);
        EXPECT_TRUE(m_script.empty()) << m_script.size() << " scripted file choice(s) never asked for";
    }
    ScriptedFileChoices(const ScriptedFileChoices&) = delete;
    ScriptedFileChoices& operator=(const ScriptedFileChoices&) = delete;

    // The next question is answered with the path; "" cancels.
    ScriptedFileChoices& Then(const std::string& path)
    {
        m_script.push_back(path);
        return *this;
    }
    const std::vector<OpenFileRequest>& Asked() const { return m_asked; }

    QString ChooseFile(const OpenFileRequest& request) override
    {
        m_asked.push_back(request);
        if (m_script.empty()) {
            // ADD_FAILURE lets the test run on, so an answer is still needed; the empty string
            // means cancel.
            ADD_FAILURE() << "Unexpected file question: " << request.Title.toStdString();
            return QString();
        }
        const std::string path = m_script.front();
        m_script.pop_front();
        return QString::fromStdString(path);
    }

private:
    IOpenFileSeam* m_previous;
    std::deque<std::string> m_script;
    std::vector<OpenFileRequest> m_asked;
};

} // namespace chantest

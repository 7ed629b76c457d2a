/*
 * Keeps the channel groups of a telemetry setup, picks the rates and slots of channels, estimates
 * the load on the link and moves the stored channel extras in and out of memory. A group owns its
 * channels through raw pointers, and each added channel points back to its group, which the load
 * estimate uses to sort channels into packets. Both the duplicate search and the load estimate
 * work on the list from CollectChannels, so a channel cut off by its limit takes no part in
 * either. The extras form a separate list that is not updated when channels are added, removed or
 * sorted.
 */
#include "config/telemetry/telemetry2.h"

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_entry.h"
#include "config/document/config_tables.h"
#include "config/telemetry/telemetry_image_io.h"
#include "foundation/blob_table.h"
#include "foundation/prompt.h"
#include "foundation/stream_io.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

constexpr int kSlotsPerCycle = 10;
constexpr double kNonStreamingCapacity = 0.99;
constexpr std::int32_t kLinkOverheadBytes = 36;
constexpr std::int32_t kPacketOverheadBytes = 24;

template <std::size_t N>
bool Contains(const std::array<std::int16_t, N>& ids, std::int16_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

// ---- channel -------------------------------------------------------------

CTelemetry2::CChannel::CChannel(std::int16_t channelId, std::int16_t rateIndex, bool connected)
    : m_channelId(channelId), m_rateIndex(rateIndex), m_connected(connected)
{
}

std::string CTelemetry2::CChannel::GetFilterName() const
{
    // The filter values are codes, not flags: 48 means Maximum although it contains the bits of 16
    // and 32, so the whole value is compared. Any other value gives an empty name.
    switch (m_filter) {
    case kFilterAverage: return "Average";
    case kFilterMinimum: return "Minimum";
    case kFilterMaximum: return "Maximum";
    default: return {};
    }
}

std::string CTelemetry2::CChannel::GetFilterSuffix() const
{
    switch (m_filter) {
    case kFilterAverage: return "(Avg)";
    case kFilterMinimum: return "(Min)";
    case kFilterMaximum: return "(Max)";
    default: return {};
    }
}

// ---- group ---------------------------------------------------------------

CTelemetry2::CGroup::~CGroup()
{
    Clear();
}

void CTelemetry2::CGroup::AddChannel(CChannel* channel)
{
    // The channel must not be in a group already, this one included, since Clear deletes every
    // pointer a group holds. To move a channel, first remove it from its old group with
    // deleteChannel false.
    m_channels.push_back(channel);
    channel->SetGroup(this);
}

void CTelemetry2::CGroup::RemoveChannel(CChannel* channel, bool deleteChannel)
{
    int index = 0;
    if (FindChannel(channel, index))
        RemoveAt(index, deleteChannel);
}

void CTelemetry2::CGroup::RemoveAt(int index, bool deleteChannel)
{
    // The index is not checked and must lie within the group. Without deletion the caller becomes
    // the owner, and the channel's group pointer keeps its old value until the channel is added
    // elsewhere.
    const auto at = m_channels.begin() + index;
    if (deleteChannel)
        delete *at;
    m_channels.erase(at);
}

void CTelemetry2::CGroup::Clear()
{
    for (CChannel* channel : m_channels)
        delete channel;
    m_channels.clear();
}

bool CTelemetry2::CGroup::ContainsChannelId(std::int16_t channelId) const
{
    return std::any_of(m_channels.begin(), m_channels.end(),
                       [channelId](const CChannel* channel) { return channel->GetChannelId() == channelId; });
}

bool CTelemetry2::CGroup::FindChannel(const CChannel* channel, int& index) const
{
    const auto at = std::find(m_channels.begin(), m_channels.end(), channel);
    if (at == m_channels.end())
        return false;
    index = static_cast<int>(at - m_channels.begin());
    return true;
}

void CTelemetry2::CGroup::SortByOrder()
{
    std::stable_sort(m_channels.begin(), m_channels.end(),
                     [](const CChannel* a, const CChannel* b) { return a->GetOrder() < b->GetOrder(); });
}

// ---- telemetry -----------------------------------------------------------

// The crypto helpers register what they use on first call.
CTelemetry2::CTelemetry2() = default;

CTelemetry2::~CTelemetry2()
{
    ClearGroups();
    ClearChannelInfo();
}

bool CTelemetry2::FindGroupIndex(const CGroup* group, int& index) const
{
    for (int i = 0; i < kGroupCount; ++i) {
        // Groups are compared by address, so only an element of this object's own array is found;
        // otherwise index is left as it was.
        if (&m_groups[static_cast<std::size_t>(i)] == group) {
            index = i;
            return true;
        }
    }
    return false;
}

void CTelemetry2::ClearGroups()
{
    for (CGroup& group : m_groups)
        group.Clear();
}

bool CTelemetry2::HasChannels() const
{
    return GetChannelCount() > 0;
}

int CTelemetry2::GetChannelCount() const
{
    int count = 0;
    for (const CGroup& group : m_groups)
        count += group.GetChannelCount();
    return count;
}

void CTelemetry2::CollectChannels(std::vector<CChannel*>& channels)
{
    // A negative maximum becomes 0 here, before the cast could turn it into a huge limit. The cut
    // follows group order and comes before the sort, so a channel's rate does not save it from
    // being dropped. The sort then compares indices, not rates: index 10 (25 per second) comes
    // ahead of index 6 (100 per second).
    const std::size_t limit = static_cast<std::size_t>(std::max(0, GetMaxChannels()));
    for (const CGroup& group : m_groups) {
        for (int i = 0; i < group.GetChannelCount(); ++i) {
            if (channels.size() < limit)
                channels.push_back(group.GetChannel(i));
        }
    }
    // Stable, so equal rates keep group order and the image and description
    // come out the same for the same setup.
    std::stable_sort(channels.begin(), channels.end(),
                     [](const CChannel* a, const CChannel* b) { return a->GetRateIndex() > b->GetRateIndex(); });
}

CTelemetry2::CChannel* CTelemetry2::FindDuplicateChannel()
{
    std::vector<CChannel*> channels;
    CollectChannels(channels);
    for (std::size_t i = 0; i < channels.size(); ++i) {
        for (std::size_t j = i + 1; j < channels.size(); ++j) {
            // The same id with another filter is not a duplicate, so a channel may be sent both as
            // average and as maximum.
            if (channels[i]->GetChannelId() == channels[j]->GetChannelId()
                && channels[i]->GetFilter() == channels[j]->GetFilter())
                return channels[i];
        }
    }
    return nullptr;
}

void CTelemetry2::ResetListIds()
{
    for (CGroup& group : m_groups) {
        group.SetListGroupId(-1);
        for (int i = 0; i < group.GetChannelCount(); ++i)
            group.GetChannel(i)->SetListIndex(-1);
    }
}

std::string CTelemetry2::GetGroupName(int index)
{
    if (index < 0 || index >= kGroupCount)
        return {};
    return TELEMETRY_GROUP_NAMES[static_cast<std::size_t>(index)];
}

// ---- rates and packets ---------------------------------------------------

std::int16_t CTelemetry2::GetRate(int rateIndex)
{
    if (rateIndex < 0 || rateIndex >= kRateCount)
        return 0;
    return kRates[static_cast<std::size_t>(rateIndex)];
}

bool CTelemetry2::IsImageRateIndex(int rateIndex)
{
    // The rate decides, not the position in the table: index 10 (25 per second) passes, while the
    // lower index 7 (200 per second) does not.
    return rateIndex >= 0 && rateIndex < kRateCount && GetRate(rateIndex) <= kMaxImageRate;
}

// Walks down from startIndex to the first rate that divides the target rate evenly. For target
// index 5 (50 per second) and start index 4, 20 leaves a remainder of 10, then 10 divides evenly,
// so the result is 3. Index 0 needs no test, because its rate of 1 divides every target.
int CTelemetry2::FitRateIndex(int targetIndex, int startIndex)
{
    const std::int16_t target = GetRate(targetIndex);
    for (int index = std::min(startIndex, kRateCount - 1); index >= 1; --index) {
        const std::int16_t rate = GetRate(index);
        if (rate != 0 && target % rate == 0)
            return index;
    }
    return 0;
}

std::int16_t CTelemetry2::ChooseRateIndex(std::int16_t channelId, std::int16_t rateIndex,
                                          const ChannelList* dictionary)
{
    if (IsImageRateIndex(rateIndex))
        return rateIndex;
    if (IsBeaconChannelId(channelId))
        return 0;
    if (IsDistanceChannelId(channelId))
        return 3;
    CHANNEL_LIST_ENTRY entry {};
    const int listed = dictionary != nullptr && dictionary->TryGetChannel(channelId, entry) ? entry.DefaultRate : 0;
    return static_cast<std::int16_t>(w5io::DefaultImageRateIndex(listed));
}

std::vector<int> CTelemetry2::ChannelSlots(int rateIndex, int phase)
{
    const int rate = GetRate(rateIndex);
    const int ten = kRates[3];
    // The step spreads the values evenly over the ten slots: at 5 per second it is 2, so phase 3
    // gives slots 3, 5, 7, 9, 1. Rates above ten use every slot once. The rates up to ten all
    // divide ten, which is what brings the walk back to its start and ends the loop.
    const int step = (rate > ten || rate <= 0) ? 1 : ten / rate;
    // A stored phase outside 0..9 comes only from a damaged image; taking it
    // modulo the cycle keeps the walk finite.
    const int start = ((phase % kSlotsPerCycle) + kSlotsPerCycle) % kSlotsPerCycle;
    std::vector<int> result;
    int slot = start;
    do {
        result.push_back(slot);
        slot += step;
        if (slot >= kSlotsPerCycle)
            slot -= kSlotsPerCycle;
    } while (slot != start);
    return result;
}

double CTelemetry2::BuildPackets(std::int32_t baudRate, double bitsPerChar, bool streaming)
{
    // A link without a bit rate carries nothing; no load is shown for it.
    if (baudRate <= 0)
        return 0;
    std::vector<CChannel*> channels;
    CollectChannels(channels);
    std::map<unsigned, CGroupPacket> layout;
    double bytes = kLinkOverheadBytes;
    for (CChannel* channel : channels) {
        int group = 0;
        FindGroupIndex(channel->GetGroup(), group);
        CGroupPacket& packets = layout[static_cast<unsigned>(group)];
        packets.GroupIndex = static_cast<unsigned>(group);
        // Channels of one group share packets: a slot used by several of them enters the set once,
        // so its packet overhead is counted once.
        for (int slot : ChannelSlots(channel->GetRateIndex(), channel->GetPhase()))
            packets.Keys.insert(static_cast<unsigned>(slot + kSlotsPerCycle * group));
        const std::int16_t id = channel->GetChannelId();
        const int size = IsBeaconChannelId(id) ? 8 : (Is32BitChannel(id) ? 4 : 2);
        bytes += static_cast<double>(size) * GetRate(channel->GetRateIndex());
    }
    for (const auto& entry : layout)
        bytes += kPacketOverheadBytes * static_cast<double>(entry.second.Keys.size());
    // One 2-byte channel at 10 per second fills ten slots: 36 + 2 x 10 + 24 x 10 = 296 bytes. At
    // 10 bits per character that is 2960 bits, or about 31.1 percent of the 9504 usable on a
    // non-streaming 9600 baud link. The result is not capped and exceeds 100 for an overloaded
    // link.
    const double load = std::trunc(bytes * bitsPerChar);
    const double capacity = streaming ? static_cast<double>(baudRate)
                                      : std::trunc(static_cast<double>(baudRate) * kNonStreamingCapacity);
    return load / capacity * 100.0;
}

// ---- channel kinds -------------------------------------------------------

bool CTelemetry2::IsIntegerChannelId(std::int16_t channelId)
{
    // As unsigned, a negative id becomes 32768 or more and falls outside all of these ranges.
    const auto id = static_cast<std::uint16_t>(channelId);
    return (id >= 900 && id <= 912) || (id >= 920 && id <= 973) || (id >= 1000 && id <= 1004)
        || (id >= 1010 && id <= 1031) || (id >= 7347 && id <= 7351);
}

bool CTelemetry2::IsIntegerQuantity(std::int16_t dataType)
{
    return dataType == 19 || dataType == 23;
}

std::string CTelemetry2::GetChannelTypeName(const CHANNEL_LIST_ENTRY& entry)
{
    return IsIntegerChannelId(entry.Id) || IsIntegerQuantity(entry.DataType) ? "Int" : "Real";
}

bool IsBeaconChannelId(std::int16_t channelId)
{
    return channelId == CTelemetry2::kBeaconChannelId;
}

bool IsDistanceChannelId(std::int16_t channelId)
{
    return Contains(CTelemetry2::kDistanceChannelIds, channelId);
}

bool IsGpsLatitudeChannelId(std::int16_t channelId)
{
    return Contains(CTelemetry2::kGpsLatitudeChannelIds, channelId);
}

bool IsGpsLongitudeChannelId(std::int16_t channelId)
{
    return Contains(CTelemetry2::kGpsLongitudeChannelIds, channelId);
}

// ---- stored channel extras -----------------------------------------------

void CTelemetry2::ReadChannelOrder(std::istream& stream, std::int32_t byteCount)
{
    ClearChannelInfo();
    // Only whole 4-byte values are read, so a count of 10 gives two entries. Alias and display
    // unit keep their defaults.
    for (std::int32_t i = 0; i < byteCount / 4; ++i) {
        CBlobChannelInfo info;
        ReadStreamDWord(stream, info.Order);
        m_channelInfos.push_back(info);
    }
}

void CTelemetry2::LoadChannelInfo(const CBlobTable& table)
{
    // The old extras go even when the table has too few columns, which leaves the list empty.
    ClearChannelInfo();
    if (table.GetColumnCount() < 3)
        return;
    for (std::int32_t row = 0; row < table.GetRowCount(); ++row) {
        CBlobChannelInfo info;
        // Cells are copied no further than the field they fill.
        const CBlobCell* order = table.GetCell(0, row);
        if (order != nullptr && order->GetData() != nullptr)
            std::memcpy(&info.Order, order->GetData(), std::min<std::size_t>(4, static_cast<std::size_t>(order->GetLength())));
        const CBlobCell* alias = table.GetCell(1, row);
        if (alias != nullptr && alias->GetData() != nullptr)
            info.Alias = FixedFieldText(reinterpret_cast<const char*>(alias->GetData()),
                                        static_cast<std::size_t>(alias->GetLength()));
        const CBlobCell* unit = table.GetCell(2, row);
        if (unit != nullptr && unit->GetData() != nullptr) {
            // The default of -1 has all bits set, so a one-byte cell holding 5 would otherwise
            // read as -251 instead of 5.
            info.DisplayUnit = 0;
            std::memcpy(&info.DisplayUnit, unit->GetData(), std::min<std::size_t>(2, static_cast<std::size_t>(unit->GetLength())));
        }
        // A row with empty cells is still added with the defaults, because dropping it would shift
        // the later rows onto the wrong channels.
        m_channelInfos.push_back(info);
    }
}

void CTelemetry2::SaveChannelInfo(CBlobTable& table) const
{
    const auto rows = static_cast<std::int32_t>(m_channelInfos.size());
    table.Resize(3, rows);
    // SetData below is given no length, unlike Assign, so the sizes of the two number columns are
    // set before any cell is filled. Aliases vary in length and pass their own.
    table.SetColumnCellSize(0, 4);
    table.SetColumnCellSize(1, 0);
    table.SetColumnCellSize(2, 2);
    for (std::int32_t row = 0; row < rows; ++row) {
        const CBlobChannelInfo& info = m_channelInfos[static_cast<std::size_t>(row)];
        table.GetCell(0, row)->SetData(&info.Order);
        table.GetCell(1, row)->Assign(info.Alias.data(), static_cast<std::int32_t>(info.Alias.size()));
        table.GetCell(2, row)->SetData(&info.DisplayUnit);
    }
}

// ---- server change -------------------------------------------------------

bool CTelemetry2::ConfirmServerChange(int server)
{
    const int answer = ShowMessageBox(
        QStringLiteral("Some setup information may be lost if the telemetry server is changed.\r\n\r\n"
                       "Are you sure you want to continue ?"),
        QStringLiteral("Change Telemetry Server"), MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2);
    // No is the preselected button, and any answer but Yes leaves the setup untouched.
    if (answer != IDYES)
        return false;
    // Only server 1 selects the first generation; every other value converts away from it.
    if (server == 1)
        ConvertToFirstGeneration();
    else
        ConvertFromFirstGeneration();
    return true;
}

/*
 * Holds the list of Panel Studio channels in memory and converts it from and to the message table
 * in the configuration image. Construction builds the config tree, locates the table and reads it;
 * edits then touch only the list until WriteRssConfig rebuilds the whole table from it. The tree
 * decides whether a channel takes two or four bytes of a CAN message. The two checks report the
 * first conflict they find to the user and return true for it, but they do not block writing, so a
 * caller has to run them before it saves.
 */
#include "display/panel_studio_channels.h"

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_entry.h"
#include "config/checks/helper_layout.h"
#include "config/document/config_image.h"
#include "config/document/config_messages.h"
#include "config/document/config_tables.h"
#include "config/telemetry/telemetry_tree_queries_impl.h"
#include "config/tree/device_config_tree.h"
#include "config/tree/function_sections.h"
#include "device/device_config.h"
#include "display/rss_config.h"
#include "display/rss_table_view.h"
#include "foundation/crc.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

constexpr std::uint32_t kReservedCanIdFirst = 0x1D220000u;
// 200 ids with both ends included: 0x1D220000 to 0x1D2200C7.
constexpr std::uint32_t kReservedCanIdLast = kReservedCanIdFirst + 199;

const char* const kCaption = "Panel Studio Configuration";
const char* const kChannelNotFound = "Channel Not Found";

// High word of a CAN template's base address; the low word follows it.
constexpr std::int32_t kCanBaseAddressHighOffset = 7886;

// The table as it is being written: bounded, so a list longer than the
// table can hold cannot write past it.
class CRssWriter {
public:
    // One table entry as four 16-bit words; Kind and Offset share the first word.
    struct Entry {
        std::uint16_t Kind;
        std::uint16_t Offset;
        std::uint16_t Value;
        // The channel id, or the CRC's high and low words.
        std::uint16_t Word4;
        // The CRC's low word; the channel and alarm entries written here leave it 0.
        std::uint16_t Word6;
    };

    explicit CRssWriter(std::array<std::uint8_t, rss_config::kTableBytes>& buffer) : m_buffer(buffer) {}

    std::int64_t Used() const { return m_used; }

    // Appends one header and its entries, or nothing at all: a message that does not fit whole is
    // dropped and m_used stays put, so the buffer never holds a partial message.
    void Message(std::int16_t rateIndex, std::int16_t canBus, std::uint32_t canId, const std::vector<Entry>& entries)
    {
        using namespace rss_config;
        const auto count = static_cast<std::int64_t>(entries.size());
        if (m_used + kHeaderBytes + count * kEntryBytes > kTableBytes)
            return;
        Word(kRate, static_cast<std::uint16_t>(GetLogRateHz(rateIndex)));
        Word(kCanBus, static_cast<std::uint16_t>(canBus));
        Word(kIdHigh, static_cast<std::uint16_t>(canId >> 16));
        Word(kIdLow, static_cast<std::uint16_t>(canId & 0xFFFF));
        Word(kEntryCount, static_cast<std::uint16_t>(count));
        Word(kRateIndex, static_cast<std::uint16_t>(rateIndex));
        // Word() adds its field offset to m_used, so the position must move past the header before
        // the first entry is written, and past each entry before the next.
        m_used += kHeaderBytes;
        for (const Entry& entry : entries) {
            // The kind keeps the low bits under the mask and the offset sits above them.
            Word(kKindAndOffset, static_cast<std::uint16_t>((entry.Kind & kKindMask) | (entry.Offset << kOffsetShift)));
            Word(kValue, entry.Value);
            Word(kChannelId, entry.Word4);
            Word(kCrcLow, entry.Word6);
            m_used += kEntryBytes;
        }
    }

private:
    // Stores the low byte first whatever the host's byte order. It has no bounds check of its own
    // and relies on the one in Message().
    void Word(std::int64_t field, std::uint16_t value)
    {
        const auto at = static_cast<std::size_t>(m_used + field);
        m_buffer[at] = static_cast<std::uint8_t>(value & 0xFF);
        m_buffer[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }

    std::array<std::uint8_t, rss_config::kTableBytes>& m_buffer;
    std::int64_t m_used = 0;
};

std::string ChannelName(const CDeviceConfig& config, std::int16_t id)
{
    const ChannelList* list = config.GetChannelList();
    return list != nullptr ? list->GetChannelName(id, kChannelNotFound, "") : std::string(kChannelNotFound);
}

QString Hex8(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
    return QString::fromLatin1(text);
}

} // namespace

std::uint32_t GetReservedCanIdFirst()
{
    return kReservedCanIdFirst;
}

std::uint32_t GetReservedCanIdLast()
{
    return kReservedCanIdLast;
}

CPanelStudioChannels::CPanelStudioChannels(CDeviceConfig& config) : m_config(config)
{
    // The tree is built here once, and IsChannel32Bit() answers from it later.
    config.CreateConfigTree(m_tree, 0);
    // Only an image that reaches to the table's end holds one.
    const std::int64_t end = std::int64_t{image_sections::kPanelStudio} + rss_config::kTableBytes;
    const std::uint8_t* table = nullptr;
    if (config.GetImageSize() >= end && GetPanelStudioChannelSettings(config.GetConstImage(), table))
        m_rssConfig = table;
    // Must follow the table lookup. With no table the pointer stays null, which reads as a valid,
    // empty configuration and turns WriteRssConfig() into a no-op.
    m_valid = ReadRssConfig();
}

CPanelStudioChannels::~CPanelStudioChannels()
{
    DeleteAllChannels();
    m_tree.reset();
}

bool CPanelStudioChannels::ContainsChannel(std::int16_t channelId) const
{
    return std::any_of(m_channels.begin(), m_channels.end(),
                       [channelId](const auto& channel) { return channel->GetChannelId() == channelId; });
}

// Compares addresses, not channel ids, so a second object with the same id is not a match. The
// index is left untouched when the result is false.
bool CPanelStudioChannels::FindChannel(const CChannel* channel, unsigned& index) const
{
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        if (m_channels[i].get() == channel) {
            index = static_cast<unsigned>(i);
            return true;
        }
    }
    return false;
}

// Appends without looking for duplicates; CheckDuplicateChannels() finds them later. The list owns
// the channel and the returned pointer is borrowed. The rate is an index, not a frequency in Hz.
CPanelStudioChannels::CChannel* CPanelStudioChannels::AddChannel(std::int16_t channelId, std::int16_t rate)
{
    m_channels.push_back(std::make_unique<CChannel>(channelId, rate));
    return m_channels.back().get();
}

void CPanelStudioChannels::RemoveChannel(CChannel* channel, bool deleteIt)
{
    unsigned index = 0;
    if (FindChannel(channel, index))
        RemoveChannelAt(index, deleteIt);
}

// With deleteIt false the channel leaves the list alive and the caller becomes its owner. No
// pointer is returned, so the caller must already hold one. An index past the end is ignored.
void CPanelStudioChannels::RemoveChannelAt(unsigned index, bool deleteIt)
{
    if (index >= m_channels.size())
        return;
    // Taken out of the vector first, because erase() would otherwise destroy the channel even when
    // the caller wants to keep it.
    std::unique_ptr<CChannel> channel = std::move(m_channels[index]);
    m_channels.erase(m_channels.begin() + index);
    if (!deleteIt)
        static_cast<void>(channel.release());
}

void CPanelStudioChannels::DeleteAllChannels()
{
    m_channels.clear();
}

// Rebuilds the list from the table. Reading succeeds at a message of rate 0 or at the CRC entry,
// whichever comes first. On failure the channels read so far stay in the list, so the result has
// to be looked at before the list is relied on.
bool CPanelStudioChannels::ReadRssConfig()
{
    using namespace rss_config;
    m_canBus = 0;
    m_crc = 0;
    DeleteAllChannels();
    if (m_rssConfig == nullptr)
        return true;

    const CRssTableView table(m_rssConfig);
    int channelTotal = 0;
    for (CRssTableView::Message message = table.First(); message.Index < kMaxMessages;
         message = table.Next(message)) {
        if (!message.HeaderFits)
            return false;
        // A zero rate marks the end, so a table of zeros, as written for an empty list, reads back
        // as valid with no channels.
        if (message.Rate == 0)
            return true;
        // Only the channel entries count against the bound: a full table
        // also holds the nine entries of the alarm and CRC messages.
        if (!message.EntriesFit || message.RateIndex < 0 || message.RateIndex > kHighestRateIndex)
            return false;
        channelTotal += table.ChannelEntryCount(message);
        if (channelTotal > kMaxChannels)
            return false;
        for (std::uint16_t e = 0; e < message.EntryCount; ++e) {
            const CRssTableView::Entry entry = table.EntryOf(message, e);
            if (IsChannelKind(entry.Kind)) {
                AddChannel(static_cast<std::int16_t>(entry.ChannelId), message.RateIndex);
                // Taken from messages that carry channels, so the last of them decides; without
                // channels the bus stays 0.
                m_canBus = static_cast<std::int16_t>(message.CanBus);
            } else if (entry.Kind == kKindCrc) {
                m_crc = entry.Crc;
                return true;
            }
        }
    }
    // The highest message count was reached without an end mark or a CRC entry.
    return false;
}

// A channel counts as 32-bit as soon as one of the four device types in the tree says so.
bool CPanelStudioChannels::IsChannel32Bit(std::int16_t channelId) const
{
    CConfigTreeBase* tree = m_tree.get();
    return TreeChannelIs32Bit<Dev_WFT>(tree, channelId) || TreeChannelIs32Bit<Dev_RQV3>(tree, channelId)
           || TreeChannelIs32Bit<Dev_NQV3>(tree, channelId) || TreeChannelIs32Bit<Dev_HQV3>(tree, channelId);
}

void CPanelStudioChannels::WriteRssConfig()
{
    using namespace rss_config;
    if (m_rssConfig == nullptr)
        return;
    m_config.WriteImage().Edit([&](std::span<std::uint8_t> image) {
        // The stored pointer is const and only tells that a table exists; the writable one is
        // looked up again inside the edit.
        std::uint8_t* table = nullptr;
        GetPanelStudioChannelSettings(image, table);
        std::vector<const CChannel*> sorted;
        for (const auto& channel : m_channels)
            sorted.push_back(channel.get());
        // Channels of one rate must be adjacent, since a message has a single rate. Equal rates
        // keep their list order, and because the sort runs before the cut below, the channels
        // dropped are those with the lowest rate index.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const CChannel* a, const CChannel* b) { return a->GetRate() > b->GetRate(); });
        // The reader refuses more, and more would not leave room for the trailer.
        if (sorted.size() > static_cast<std::size_t>(kMaxChannels))
            sorted.resize(kMaxChannels);

        std::array<std::uint8_t, kTableBytes> buffer {};
        // Returns before front() is called on an empty vector, and clears whatever the table held.
        if (sorted.empty()) {
            std::copy(buffer.begin(), buffer.end(), table);
            return;
        }

        CRssWriter writer(buffer);
        const std::uint32_t base = kReservedCanIdFirst | kExtendedMark;
        // The base id itself is kept for the CRC message. With two channel messages, they take
        // base + 1 and base + 2, the alarm texts base + 3 and base + 4, the alarm state base + 5.
        std::uint32_t next = base + 1;
        std::int16_t rate = sorted.front()->GetRate();
        int used = 0;
        std::vector<CRssWriter::Entry> pending;
        const auto flush = [&] {
            writer.Message(rate, m_canBus, next++, pending);
            pending.clear();
        };
        for (const CChannel* channel : sorted) {
            const bool wide = IsChannel32Bit(channel->GetChannelId());
            const int size = wide ? 4 : 2;
            // A CAN frame carries 8 bytes, and a channel is not split across two. Sizes 2, 4, 4 at
            // one rate give one message with offsets 0 and 2, then a second with offset 0, because
            // 6 + 4 exceeds 8.
            if (channel->GetRate() != rate || used + size > 8) {
                // Has to run before rate changes: the lambda captures it by reference and the
                // pending entries belong to the old rate.
                flush();
                rate = channel->GetRate();
                used = 0;
            }
            pending.push_back({wide ? kKindChannel32 : kKindChannel16, static_cast<std::uint16_t>(used), 0,
                               static_cast<std::uint16_t>(channel->GetChannelId()), 0});
            used += size;
        }
        // The loop flushes only when another channel does not fit, so the last group is still
        // pending here.
        flush();

        for (std::uint16_t value : {0, 1}) {
            // Three messages share one id and differ in their offset; the id advances after the
            // third.
            for (std::uint16_t offset : {0, 1, 2})
                writer.Message(kHighestRateIndex, m_canBus, next, {{kKindAlarmText, offset, value, 0, 0}});
            ++next;
        }
        writer.Message(kHighestRateIndex, m_canBus, next++,
                       {{kKindAlarmState, 0, 0, 0, 0}, {kKindAlarmState, 0, 1, 0, 0}});
        // Loggers check the CRC over the first half of the bytes written, not all of them.
        m_crc = CalcCrc32(buffer.data(), static_cast<int>(writer.Used() / 2));
        // Added after the CRC is computed, so the sum does not cover its own entry. The reader
        // stops at this entry, which is why it comes last.
        writer.Message(0, m_canBus, base,
                       {{kKindCrc, 0, 0, static_cast<std::uint16_t>(m_crc >> 16),
                         static_cast<std::uint16_t>(m_crc & 0xFFFF)}});

        // Copies the full table, not just the used bytes, so nothing of a longer earlier table
        // remains.
        std::copy(buffer.begin(), buffer.end(), table);
    });
}

// Returns true at the first pair found, after telling the user. Ids 5, 7, 5 are reported once, for
// the first and third channel.
bool CPanelStudioChannels::CheckDuplicateChannels() const
{
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        for (std::size_t j = i + 1; j < m_channels.size(); ++j) {
            if (m_channels[i]->GetChannelId() != m_channels[j]->GetChannelId())
                continue;
            const std::string name = ChannelName(m_config, m_channels[i]->GetChannelId());
            ReportConfigMessage(QStringLiteral("The ") + AnsiToUnicode(name)
                                    + QStringLiteral(" channel cannot be added to the configuration more than once."),
                                QString::fromLatin1(kCaption), MB_OK | MB_ICONINFORMATION);
            return true;
        }
    }
    return false;
}

// True when an extended template's base address lies in the reserved range on the bus of these
// channels. Without channels there is nothing to collide with, so the result is false.
bool CPanelStudioChannels::CheckReservedRange() const
{
    using namespace helper_layout;
    const std::uint8_t* image = m_config.GetConstImage();
    if (m_channels.empty() || image == nullptr)
        return false;
    for (std::int64_t t = 0; t < function_sections::kCanTemplateCount; ++t) {
        // Only templates the image holds whole are read.
        const std::int64_t at = function_sections::kCanTemplatesOffset + t * kCanTemplateBytes;
        if (at + kCanTemplateBytes > m_config.GetImageSize())
            break;
        const std::uint8_t* templ = image + at;
        if (ReadImageInt16(templ, kCanExtendedOffset) == 0)
            continue;
        // Both halves pass through uint16_t to avoid sign extension: high 0x1D22 and low 0x8000
        // give 0x1D228000, while a sign-extended low word would give 0x1D218000.
        const std::uint32_t baseAddress = (static_cast<std::uint32_t>(static_cast<std::uint16_t>(
                                               ReadImageInt16(templ, kCanBaseAddressHighOffset)))
                                           << 16)
                                          + static_cast<std::uint16_t>(ReadImageInt16(templ, kCanBaseAddressOffset));
        if (!IsReservedCanId(ReadImageInt16(templ, kCanBusOffset), baseAddress))
            continue;
        const std::string name = FixedFieldText(reinterpret_cast<const char*>(templ + kCanNameOffset), kCanNameBytes);
        const QString text = QStringLiteral("The extended CAN address range 0x") + Hex8(kReservedCanIdFirst)
                             + QStringLiteral(" to 0x") + Hex8(kReservedCanIdLast) + QStringLiteral(" on CAN bus ")
                             + QString::number(m_canBus)
                             + QStringLiteral(" is reserved for use in the Panel Studio configuration.\r\n")
                             + QStringLiteral("The base address 0x") + Hex8(baseAddress)
                             + QStringLiteral(" is already used by the ") + AnsiToUnicode(name)
                             + QStringLiteral(" communication setup template.\r\n\r\n")
                             + QStringLiteral("The Panel Studio configuration can not be saved.");
        ReportConfigMessage(text, QString::fromLatin1(kCaption), MB_OK | MB_ICONWARNING);
        return true;
    }
    return false;
}

bool CPanelStudioChannels::IsReservedCanId(std::int16_t canBus, std::uint32_t canId) const
{
    // The mark is removed first, so an id matches with or without it.
    const std::uint32_t id = canId & ~rss_config::kExtendedMark;
    return canBus == m_canBus && id >= kReservedCanIdFirst && id <= kReservedCanIdLast;
}

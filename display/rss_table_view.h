#pragma once

#include "config/tree/tree_image_view.h"
#include "display/rss_config.h"

#include <cstdint>

// Reads the transmit table message by message. Nothing outside the table's
// 4,800 bytes is read: a header or entries that would pass its end are
// reported as not fitting.
class CRssTableView {
public:
    struct Message {
        int Index = 0;
        std::int64_t At = 0;
        bool HeaderFits = false;
        bool EntriesFit = false;
        std::uint16_t Rate = 0;
        std::uint16_t CanBus = 0;
        std::uint32_t CanId = 0;
        std::uint16_t EntryCount = 0;
        std::int16_t RateIndex = 0;
    };
    struct Entry {
        std::uint16_t Kind = 0;
        std::uint16_t ChannelId = 0;
        // Of a CRC entry: its two words, high word first.
        std::uint32_t Crc = 0;
    };

    explicit CRssTableView(const std::uint8_t* table)
        : m_view(const_cast<std::uint8_t*>(table), table != nullptr ? rss_config::kTableBytes : 0)
    {
    }

    Message First() const { return At(0, 0); }
    Message Next(const Message& message) const
    {
        return At(message.Index + 1, message.At + rss_config::kHeaderBytes
                                         + std::int64_t{message.EntryCount} * rss_config::kEntryBytes);
    }
    // Entry index of a message whose entries fit.
    Entry EntryOf(const Message& message, int index) const
    {
        using namespace rss_config;
        const std::int64_t at = message.At + kHeaderBytes + std::int64_t{index} * kEntryBytes;
        Entry entry;
        entry.Kind = static_cast<std::uint16_t>(Word(at + kKindAndOffset) & kKindMask);
        entry.ChannelId = Word(at + kChannelId);
        entry.Crc = (std::uint32_t{Word(at + kCrcHigh)} << 16) | Word(at + kCrcLow);
        return entry;
    }
    // The channel entries (16 and 32 bits) of a message whose entries fit.
    int ChannelEntryCount(const Message& message) const
    {
        int count = 0;
        for (int e = 0; e < message.EntryCount; ++e)
            count += rss_config::IsChannelKind(EntryOf(message, e).Kind) ? 1 : 0;
        return count;
    }

private:
    Message At(int index, std::int64_t at) const
    {
        using namespace rss_config;
        Message message;
        message.Index = index;
        message.At = at;
        message.HeaderFits = m_view.Fits(at, kHeaderBytes);
        if (!message.HeaderFits)
            return message;
        message.Rate = Word(at + kRate);
        message.CanBus = Word(at + kCanBus);
        message.CanId = (std::uint32_t{Word(at + kIdHigh)} << 16) | Word(at + kIdLow);
        message.EntryCount = Word(at + kEntryCount);
        message.RateIndex = m_view.Int16(at + kRateIndex);
        message.EntriesFit = m_view.Fits(at + kHeaderBytes, std::int64_t{message.EntryCount} * kEntryBytes);
        return message;
    }
    std::uint16_t Word(std::int64_t at) const { return static_cast<std::uint16_t>(m_view.Int16(at)); }

    CTreeImageView m_view;
};

#pragma once

#include <array>
#include <cstdint>
#include <memory>

class ListedChannel;

// The channels of a list by id, found with two loads where the list's map
// walks a path that grows with the list. Pages of 256 ids are made when
// their first channel arrives, so a list pays only for the id ranges it uses.
class ChannelIdTable {
public:
    ListedChannel* Find(std::int16_t id) const
    {
        const Page* page = m_pages[PageOf(id)].get();
        return page != nullptr ? (*page)[SlotOf(id)] : nullptr;
    }
    void Set(std::int16_t id, ListedChannel* channel)
    {
        std::unique_ptr<Page>& page = m_pages[PageOf(id)];
        if (page == nullptr)
            page = std::make_unique<Page>();
        (*page)[SlotOf(id)] = channel;
    }
    void Remove(std::int16_t id)
    {
        if (Page* page = m_pages[PageOf(id)].get())
            (*page)[SlotOf(id)] = nullptr;
    }
    void Clear()
    {
        for (std::unique_ptr<Page>& page : m_pages)
            page.reset();
    }
    // Every channel in ascending id, the map's order, from arrays the
    // processor reads ahead where the map's walk waits on each node's links.
    template <typename Visit>
    void ForEach(Visit&& visit) const
    {
        constexpr std::size_t kPages = std::size_t(1) << (16 - kPageBits);
        // The negative ids' pages, from -32768, come first.
        for (std::size_t i = 0; i < kPages; ++i) {
            const Page* page = m_pages[(i + kPages / 2) % kPages].get();
            if (page == nullptr)
                continue;
            for (ListedChannel* channel : *page)
                if (channel != nullptr)
                    visit(*channel);
        }
    }

private:
    static constexpr int kPageBits = 8;
    using Page = std::array<ListedChannel*, std::size_t(1) << kPageBits>;

    static std::size_t PageOf(std::int16_t id) { return std::uint16_t(id) >> kPageBits; }
    static std::size_t SlotOf(std::int16_t id) { return std::uint16_t(id) & ((1u << kPageBits) - 1); }

    std::array<std::unique_ptr<Page>, std::size_t(1) << (16 - kPageBits)> m_pages;
};

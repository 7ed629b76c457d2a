#pragma once

#include "channels/references/cfg_chan_desc_list.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// The reference list a configuration document keeps for its image: built on
// the first request and kept, since the list itself follows the image's
// structure (telemetry channel groups, Panel Studio channel tables, maths
// code). A request for another image buffer or size builds again, so the
// list never points into an image the document has replaced.
class CCfgChanDescListCache {
public:
    using Builder = std::function<std::unique_ptr<CCfgChanDescList>(const std::uint8_t* image, std::size_t size)>;

    explicit CCfgChanDescListCache(Builder builder) : m_builder(std::move(builder)) {}

    CCfgChanDescListCache(const CCfgChanDescListCache&) = delete;
    CCfgChanDescListCache& operator=(const CCfgChanDescListCache&) = delete;

    // The cached list of the image, built first when there is none; null
    // when the builder gives none.
    CCfgChanDescList* Get(const std::uint8_t* image, std::size_t size);
    // The cached list, or null; never builds.
    CCfgChanDescList* GetCached() const { return m_list.get(); }

private:
    Builder m_builder;
    std::unique_ptr<CCfgChanDescList> m_list;
};

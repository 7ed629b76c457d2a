#include "channels/references/cfg_chan_desc_list_cache.h"

CCfgChanDescList* CCfgChanDescListCache::Get(const std::uint8_t* image, std::size_t size)
{
    const std::size_t held = image ? size : 0;
    if (m_list && (m_list->GetImage() != image || m_list->GetImageSize() != held))
        m_list.reset();
    if (!m_list && m_builder)
        m_list = m_builder(image, size);
    return m_list.get();
}

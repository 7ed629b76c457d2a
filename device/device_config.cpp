#include "device/device_config.h"

#include "channels/channel_list_generation.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/channel_list_filers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

CDeviceConfig::CDeviceConfig(std::int32_t familyIndex, COwnedPart<CDeviceConfigHelper> helper,
                             COwnedPart<CDeviceConfigFiler> filer)
    : m_familyIndex(familyIndex), m_helper(std::move(helper)), m_filer(std::move(filer))
{
    InitFamily();
    m_channelListFiler = new CChannelListFiler(::GetChannelListFiler());
    m_ownsChannelListFiler = true;
}

CDeviceConfig::CDeviceConfig(const CDeviceConfig& other)
    : m_familyIndex(other.m_familyIndex),
      m_helper(other.m_helper.Clone()),
      m_filer(other.m_filer.Clone()),
      m_channelListFiler(other.m_channelListFiler),
      m_ownsChannelListFiler(false)
{
    InitFamily();
}

CDeviceConfig::~CDeviceConfig()
{
#ifndef NDEBUG
    // A write handle that outlives its document ends on freed memory.
    if (m_imageWrites.holders != 0) {
        std::fprintf(stderr, "configuration document: destroyed while its image is held for writing\n");
        std::abort();
    }
#endif
    m_chanDescList.reset();
    m_helper.Reset();
    m_filer.Reset();
    if (m_ownsChannelListFiler)
        delete m_channelListFiler;
    m_channelListFiler = nullptr;
}

void CDeviceConfig::InitFamily()
{
    m_identLevel = 0;
    m_familyInfo = GetDeviceFamilyInfo(m_familyIndex);
}

void CDeviceConfig::CopyFrom(const CDeviceConfig& other)
{
    if (!m_ownsChannelListFiler && other.m_ownsChannelListFiler &&
        m_channelListFiler != other.m_channelListFiler) {
        m_channelListFiler = other.m_channelListFiler;
        // Code compiled against the old dictionary must be rebuilt.
        BumpChannelListGeneration();
    }
}

bool CDeviceConfig::CreateConfigTree(std::unique_ptr<CConfigTreeBase>& /*tree*/, std::int32_t /*value*/)
{
    return false;
}

std::int32_t CDeviceConfig::GetFreeConfigSpace() const
{
    if (!m_familyInfo)
        return 0;
    return static_cast<std::int32_t>(static_cast<std::int64_t>(m_familyInfo->ConfigAreaSize) -
                                     GetImageSize());
}

std::uint32_t CDeviceConfig::GetLogBlockDataSize() const
{
    if (!m_familyInfo || m_familyInfo->LoggingBlockSize < 256)
        return 0;
    return m_familyInfo->LoggingBlockSize - 256;
}

std::uint32_t CDeviceConfig::GetBurstLogBlockSize() const
{
    if (!m_familyInfo || m_familyInfo->BurstLogCount == 0)
        return 0;
    return m_familyInfo->LoggingBlockSize / m_familyInfo->BurstLogCount;
}

void CDeviceConfig::SetChannelListFiler(CChannelListFiler* filer, bool owns)
{
    if (filer == m_channelListFiler) {
        // Deleting it first would leave the document holding a freed filer.
        m_ownsChannelListFiler = m_ownsChannelListFiler || (owns && filer);
        return;
    }
    if (m_ownsChannelListFiler)
        delete m_channelListFiler;
    m_channelListFiler = filer;
    m_ownsChannelListFiler = owns && filer;
    // Code compiled against the old dictionary must be rebuilt.
    BumpChannelListGeneration();
}

ChannelList* CDeviceConfig::GetChannelList() const
{
    return m_channelListFiler ? m_channelListFiler->GetChannelList() : nullptr;
}

CCfgChanDescList* CDeviceConfig::GetChanDescList()
{
    if (!m_chanDescList)
        BuildChanDescList();
    return m_chanDescList.get();
}

void CDeviceConfig::ClearChanDescList()
{
    m_chanDescList.reset();
}

void CDeviceConfig::SetChanDescList(std::unique_ptr<CCfgChanDescList> list)
{
    m_chanDescList = std::move(list);
    if (m_chanDescList)
        m_chanDescList->WatchWrites(&m_imageWrites);
}

CImageWriteHandle CDeviceConfig::WriteImage()
{
    std::uint8_t* image = GetWritableImage();
    const std::size_t size = image ? static_cast<std::size_t>(std::max(GetImageSize(), 0)) : 0;
    return m_imageWrites.Open(std::span<std::uint8_t>(image, size));
}

void CDeviceConfig::BeginIdentChanges()
{
    if (m_identLevel >= kIdentLevels)
        return;
    ++m_identLevel;
    const std::size_t top = static_cast<std::size_t>(m_identLevel - 1);
    m_addedIdents[top].clear();
    m_removedIdents[top].clear();
    if (m_identLevel > 1) {
        m_addedIdents[top] = m_addedIdents[top - 1];
        m_removedIdents[top] = m_removedIdents[top - 1];
    }
}

void CDeviceConfig::AddIdent(std::int16_t id)
{
    if (m_identLevel <= 0 || id <= 0)
        return;
    const std::size_t top = static_cast<std::size_t>(m_identLevel - 1);
    m_removedIdents[top].erase(id);
    m_addedIdents[top].insert(id);
}

void CDeviceConfig::RemoveIdent(std::int16_t id)
{
    if (m_identLevel <= 0 || id <= 0)
        return;
    const std::size_t top = static_cast<std::size_t>(m_identLevel - 1);
    m_addedIdents[top].erase(id);
    m_removedIdents[top].insert(id);
}

void CDeviceConfig::DiscardIdentChanges()
{
    if (m_identLevel > 0)
        --m_identLevel;
}

void CDeviceConfig::CommitIdentChanges()
{
    if (m_identLevel <= 0)
        return;
    if (m_identLevel > 1) {
        const std::size_t top = static_cast<std::size_t>(m_identLevel - 1);
        m_addedIdents[top - 1] = m_addedIdents[top];
        m_removedIdents[top - 1] = m_removedIdents[top];
    }
    --m_identLevel;
}

void CDeviceConfig::ResetIdentChanges()
{
    m_identLevel = 0;
    for (IdentSet& ids : m_addedIdents)
        ids.clear();
    for (IdentSet& ids : m_removedIdents)
        ids.clear();
}

const IdentSet& CDeviceConfig::GetAddedIdents(std::int32_t index) const
{
    if (index < 0 || index >= kIdentLevels)
        throw std::out_of_range("No identifier-change level " + std::to_string(index));
    return m_addedIdents[static_cast<std::size_t>(index)];
}

const IdentSet& CDeviceConfig::GetRemovedIdents(std::int32_t index) const
{
    if (index < 0 || index >= kIdentLevels)
        throw std::out_of_range("No identifier-change level " + std::to_string(index));
    return m_removedIdents[static_cast<std::size_t>(index)];
}

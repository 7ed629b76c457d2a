#include "channels/references/cfg_chan_desc_list.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Positive identifiers are the only ones an active output can have.
constexpr std::size_t kIdentifiers = std::size_t{1} << 15;
// The image is compared with the index in lines of this many bytes.
constexpr std::size_t kLine = 64;

} // namespace

const CCfgChanDesc* CCfgChanDescList::Find(std::int16_t id) const
{
    if (id <= 0)
        return nullptr;
    if (IndexHolds()) {
        const std::int32_t at = m_firstOutput[static_cast<std::size_t>(id)];
        return at < 0 ? nullptr : &m_descs[static_cast<std::size_t>(at)];
    }
    // The index costs about a walk of the whole list to make: it is made
    // once the walks since it was dropped come to twice the list, so that
    // few lookups between edits cost no more than their walks and many
    // about as much as the index.
    const CCfgChanDesc* found = nullptr;
    std::size_t i = 0;
    for (; i < m_descs.size(); ++i) {
        const CCfgChanDesc& desc = m_descs[i];
        if (desc.GetIdent().Get() == id && desc.IsActiveOutput()) {
            found = &desc;
            ++i;
            break;
        }
    }
    m_walked += i;
    if (m_walked >= 2 * m_descs.size())
        BuildIndex();
    return found;
}

bool CCfgChanDescList::IndexHolds() const
{
    if (!m_indexed)
        return false;
    if (m_indexEdits != m_edits || m_indexImage != m_image || m_indexImageSize != m_imageSize) {
        DropIndex();
        return false;
    }
    if (m_batches > 0 && m_batchCompared)
        return true;
    if (!WritesSinceCheck()) {
        CheckTrustedIndex();
        return true;
    }
    if (!ImageMatchesIndex()) {
        DropIndex();
        return false;
    }
    m_batchCompared = m_batches > 0;
    if (m_writes)
        m_checkedWrites = m_writes->count;
    return true;
}

bool CCfgChanDescList::WritesSinceCheck() const
{
    return !m_writes || m_writes->holders > 0 || m_writes->count != m_checkedWrites;
}

bool CCfgChanDescList::ImageMatchesIndex() const
{
    std::size_t copied = 0;
    for (const auto& [begin, end] : m_ranges) {
        if (std::memcmp(m_image + begin, m_snapshot.data() + copied, end - begin) != 0)
            return false;
        copied += end - begin;
    }
    return true;
}

void CCfgChanDescList::FillFirstOutputs(std::vector<std::int32_t>& firstOutput) const
{
    firstOutput.assign(kIdentifiers, -1);
    for (std::size_t i = m_descs.size(); i-- > 0;) {
        const CCfgChanDesc& desc = m_descs[i];
        if (desc.IsActiveOutput())
            firstOutput[static_cast<std::size_t>(desc.GetIdent().Get())] = static_cast<std::int32_t>(i);
    }
}

// A trusted index that no longer answers as the image does means a write
// went unreported: checked builds stop there, so tests name the writer.
void CCfgChanDescList::CheckTrustedIndex() const
{
#ifndef NDEBUG
    if (ImageMatchesIndex())
        return;
    std::vector<std::int32_t> fresh;
    FillFirstOutputs(fresh);
    if (fresh == m_firstOutput)
        return;
    std::fprintf(stderr, "channel reference index: the image changed under an output without a write report\n");
    std::abort();
#endif
}

void CCfgChanDescList::BuildIndex() const
{
    FillFirstOutputs(m_firstOutput);
    // The lines of the image holding a word an output's activity is read
    // from; inputs never answer a lookup.
    std::vector<bool> lines((m_imageSize + kLine - 1) / kLine, false);
    const auto mark = [&](std::int32_t offset) {
        if (offset < 0 || static_cast<std::size_t>(offset) + 2 > m_imageSize)
            return;
        lines[static_cast<std::size_t>(offset) / kLine] = true;
        lines[(static_cast<std::size_t>(offset) + 1) / kLine] = true;
    };
    for (std::size_t i = m_descs.size(); i-- > 0;) {
        const CCfgChanDesc& desc = m_descs[i];
        if (!desc.IsOutput())
            continue;
        mark(desc.GetIdentOffset());
        if (desc.GetEnableOffset() != 0)
            mark(desc.GetEnableOffset());
        if (desc.GetSuppressOffset() != 0)
            mark(desc.GetSuppressOffset());
    }
    m_ranges.clear();
    m_snapshot.clear();
    for (std::size_t line = 0; line < lines.size();) {
        if (!lines[line]) {
            ++line;
            continue;
        }
        const std::size_t first = line;
        while (line < lines.size() && lines[line])
            ++line;
        const std::size_t begin = first * kLine;
        const std::size_t end = std::min(line * kLine, m_imageSize);
        m_ranges.emplace_back(begin, end);
        m_snapshot.insert(m_snapshot.end(), m_image + begin, m_image + end);
    }
    m_indexed = true;
    m_indexEdits = m_edits;
    m_indexImage = m_image;
    m_indexImageSize = m_imageSize;
    m_batchCompared = m_batches > 0;
    if (m_writes)
        m_checkedWrites = m_writes->count;
}

void CCfgChanDescList::DropIndex() const
{
    m_indexed = false;
    m_walked = 0;
    m_batchCompared = false;
}

void CCfgChanDescList::CollectUsedIds(IdentSet& ids) const
{
    ids.clear();
    for (const CCfgChanDesc& desc : m_descs) {
        if (!desc.IsEnabled())
            continue;
        const std::int16_t id = desc.GetIdent().Get();
        if (id != 0)
            ids.insert(id);
    }
}

void CCfgChanDescList::BuildXMap(std::int16_t* table, std::int16_t count) const
{
    if (!table || count <= 0)
        return;
    std::fill(table, table + count, std::int16_t{0});
    for (const CCfgChanDesc& desc : m_descs) {
        if (!desc.IsEnabled() || !desc.IsOutput())
            continue;
        const std::uint16_t index = desc.GetIndexWord().GetUnsigned();
        if (index >= 1 && index < static_cast<std::uint16_t>(count))
            table[index] = desc.GetIdent().Get();
    }
}

void CCfgChanDescList::CLookupBatch::Attach(const CCfgChanDescList* list)
{
    if (m_list || !list)
        return;
    m_list = list;
    ++m_list->m_batches;
}

CCfgChanDescList::CLookupBatch::~CLookupBatch()
{
    if (m_list && --m_list->m_batches == 0)
        m_list->m_batchCompared = false;
}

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
// Structure bytes at most this far apart are compared in one block.
constexpr std::size_t kStructureGap = 64;
// Checked builds compare even what they trust, so tests name a writer that
// did not report.
#ifdef NDEBUG
constexpr bool kCheckTrusted = false;
#else
constexpr bool kCheckTrusted = true;
#endif

std::uint64_t Load64(const std::uint8_t* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

} // namespace

void CCfgChanDescList::CImageCopy::Clear()
{
    blocks.clear();
    bytes.clear();
    mask.clear();
}

void CCfgChanDescList::CImageCopy::Add(const std::uint8_t* image, std::size_t begin, std::size_t end,
                                       std::size_t gap)
{
    if (begin >= end)
        return;
    if (!blocks.empty() && begin >= blocks.back().end && begin - blocks.back().end <= gap) {
        CBlock& block = blocks.back();
        if (begin > block.end && !block.masked) {
            mask.resize(block.at, 0);
            mask.resize(block.at + (block.end - block.begin), 0xFF);
            block.masked = true;
        }
        if (block.masked) {
            mask.resize(mask.size() + (begin - block.end), 0);
            mask.resize(mask.size() + (end - begin), 0xFF);
        }
        bytes.insert(bytes.end(), image + block.end, image + end);
        block.end = end;
        return;
    }
    blocks.push_back({begin, end, bytes.size(), false});
    bytes.insert(bytes.end(), image + begin, image + end);
}

bool CCfgChanDescList::CImageCopy::Matches(const std::uint8_t* image) const
{
    for (const CBlock& block : blocks) {
        const std::uint8_t* now = image + block.begin;
        const std::uint8_t* then = bytes.data() + block.at;
        const std::size_t size = block.end - block.begin;
        if (!block.masked) {
            if (std::memcmp(now, then, size) != 0)
                return false;
            continue;
        }
        const std::uint8_t* counts = mask.data() + block.at;
        std::uint64_t differs = 0;
        std::size_t i = 0;
        for (; i + 8 <= size; i += 8)
            differs |= (Load64(now + i) ^ Load64(then + i)) & Load64(counts + i);
        for (; i < size; ++i)
            differs |= static_cast<std::uint64_t>((now[i] ^ then[i]) & counts[i]);
        if (differs != 0)
            return false;
    }
    return true;
}

bool CCfgChanDescList::TrustCheckDue(CImageCheck& check) const
{
    if (m_batches > 0 && check.inBatch)
        return false;
    check.inBatch = m_batches > 0;
    return true;
}

void CCfgChanDescList::NoteCompared(CImageCheck& check) const
{
    check.compared = true;
    check.writes = m_writes ? m_writes->count : 0;
    check.inBatch = m_batches > 0;
}

void CCfgChanDescList::KeepStructure() const
{
    if (ChangedSince(m_structureCheck)) {
        CompareStructure();
        return;
    }
    if (kCheckTrusted && TrustCheckDue(m_structureCheck))
        CheckTrustedStructure();
}

const CCfgChanDesc* CCfgChanDescList::CFound::Checked() const
{
#ifndef NDEBUG
    if (m_desc != nullptr) {
        // A use sees the list as a lookup now would.
        m_list->KeepStructure();
        if (m_list->m_edits != m_edits) {
            std::fprintf(stderr, "channel reference list: a lookup's answer used after the list changed\n");
            std::abort();
        }
    }
#endif
    return m_desc;
}

CCfgChanDescList::CFound CCfgChanDescList::Find(std::int16_t id) const
{
    if (id <= 0)
        return nullptr;
    KeepStructure();
    if (IndexHolds()) {
        const std::int32_t at = m_firstOutput[static_cast<std::size_t>(id)];
        return CFound(*this, at < 0 ? nullptr : &m_descs[static_cast<std::size_t>(at)]);
    }
    // The index costs about a walk of the whole list to make: it is made
    // once the walks since it was dropped come to twice the list, so that
    // few lookups between edits cost no more than their walks and many
    // about as much as the index.
    const CCfgChanDesc* found = nullptr;
    std::size_t i = 0;
    for (; i < m_descs.size(); ++i) {
        const CCfgChanDesc& desc = m_descs[i];
        if (desc.GetIdent() == id && desc.IsActiveOutput()) {
            found = &desc;
            ++i;
            break;
        }
    }
    m_walked += i;
    if (m_walked >= 2 * m_descs.size())
        BuildIndex();
    return CFound(*this, found);
}

void CCfgChanDescList::NoteStructure(std::int32_t offset, std::size_t bytes)
{
    if (m_image == nullptr || offset < 0 || static_cast<std::size_t>(offset) >= m_imageSize)
        return;
    const auto begin = static_cast<std::size_t>(offset);
    m_structure.Add(m_image, begin, begin + std::min(bytes, m_imageSize - begin), kStructureGap);
}

void CCfgChanDescList::ForgetStructure()
{
    m_structure.Clear();
    m_structureCheck = {};
}

void CCfgChanDescList::CompareStructure() const
{
    if (!m_structure.Empty() && !m_structure.Matches(m_image)) {
        // The list is the image's, whatever const view asks: made again in
        // place, so that lists and batches held on it stay good.
        auto* list = const_cast<CCfgChanDescList*>(this);
        list->Rebuild();
    }
    NoteCompared(m_structureCheck);
}

// Trusted bytes that no longer match mean a write went unreported: checked
// builds stop there, so tests name the writer.
void CCfgChanDescList::CheckTrustedStructure() const
{
#ifndef NDEBUG
    if (m_structure.Matches(m_image))
        return;
    std::fprintf(stderr, "channel reference list: the image's structure changed without a write report\n");
    std::abort();
#endif
}

bool CCfgChanDescList::IndexHolds() const
{
    if (!m_indexed)
        return false;
    if (m_indexEdits != m_edits || m_indexImage != m_image || m_indexImageSize != m_imageSize) {
        DropIndex();
        return false;
    }
    if (!ChangedSince(m_indexCheck)) {
        if (kCheckTrusted && TrustCheckDue(m_indexCheck))
            CheckTrustedIndex();
        return true;
    }
    if (!m_indexCopy.Matches(m_image)) {
        DropIndex();
        return false;
    }
    NoteCompared(m_indexCheck);
    return true;
}

void CCfgChanDescList::FillFirstOutputs(std::vector<std::int32_t>& firstOutput) const
{
    firstOutput.assign(kIdentifiers, -1);
    for (std::size_t i = m_descs.size(); i-- > 0;) {
        const CCfgChanDesc& desc = m_descs[i];
        if (desc.IsActiveOutput())
            firstOutput[static_cast<std::size_t>(desc.GetIdent())] = static_cast<std::int32_t>(i);
    }
}

// A trusted index that no longer answers as the image does means a write
// went unreported: checked builds stop there, so tests name the writer.
void CCfgChanDescList::CheckTrustedIndex() const
{
#ifndef NDEBUG
    if (m_indexCopy.Matches(m_image))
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
    m_indexCopy.Clear();
    for (std::size_t line = 0; line < lines.size();) {
        if (!lines[line]) {
            ++line;
            continue;
        }
        const std::size_t first = line;
        while (line < lines.size() && lines[line])
            ++line;
        m_indexCopy.Add(m_image, first * kLine, std::min(line * kLine, m_imageSize), 0);
    }
    m_indexed = true;
    m_indexEdits = m_edits;
    m_indexImage = m_image;
    m_indexImageSize = m_imageSize;
    NoteCompared(m_indexCheck);
}

void CCfgChanDescList::DropIndex() const
{
    m_indexed = false;
    m_walked = 0;
    m_indexCheck = {};
}

void CCfgChanDescList::CollectUsedIds(IdentSet& ids) const
{
    ids.clear();
    for (const CCfgChanDesc& desc : GetDescs()) {
        if (!desc.IsEnabled())
            continue;
        const std::int16_t id = desc.GetIdent();
        if (id != 0)
            ids.insert(id);
    }
}

void CCfgChanDescList::BuildXMap(std::int16_t* table, std::int16_t count) const
{
    if (!table || count <= 0)
        return;
    std::fill(table, table + count, std::int16_t{0});
    for (const CCfgChanDesc& desc : GetDescs()) {
        if (!desc.IsEnabled() || !desc.IsOutput())
            continue;
        const auto index = static_cast<std::uint16_t>(desc.GetIndexWord());
        if (index >= 1 && index < static_cast<std::uint16_t>(count))
            table[index] = desc.GetIdent();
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
    if (m_list && --m_list->m_batches == 0) {
        m_list->m_structureCheck.inBatch = false;
        m_list->m_indexCheck.inBatch = false;
    }
}

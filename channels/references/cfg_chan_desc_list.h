#pragma once

#include "channels/references/cfg_chan_desc.h"
#include "channels/references/ident_set.h"
#include "channels/references/image_writes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// Every channel reference of one configuration image, in build order, with
// the image they point into (not owned). Each device type fills it by
// walking its own image layout.
class CCfgChanDescList {
public:
    class CDescs;

    CCfgChanDescList() = default;
    // Virtual: the document deletes the per-device list through this base.
    virtual ~CCfgChanDescList() = default;

    CCfgChanDescList(const CCfgChanDescList&) = delete;
    CCfgChanDescList& operator=(const CCfgChanDescList&) = delete;

    // A new, empty list of the same device type.
    virtual std::unique_ptr<CCfgChanDescList> CreateEmpty() const = 0;

    std::uint8_t* GetImage() const { return m_image; }
    std::size_t GetImageSize() const { return m_imageSize; }
    void SetImage(std::uint8_t* image, std::size_t size)
    {
        m_image = image;
        m_imageSize = image ? size : 0;
        NoteEdit();
    }
    // The write record of the document that owns the image (not owned):
    // while it shows no write since the index was last checked, lookups
    // trust the index without comparing the image. Null compares always.
    void WatchWrites(const CImageWrites* writes)
    {
        m_writes = writes;
        NoteEdit();
    }

    // Writes to the references go through the editor, so that lookups know
    // of them; reading a const list hands out the vector itself.
    CDescs GetDescs();
    const std::vector<CCfgChanDesc>& GetDescs() const { return m_descs; }

    // The first active output reference of the identifier, or null. Once
    // lookups have walked the list twice over, they answer from an index of
    // the active outputs, which holds while the list is not edited and the
    // image bytes under the outputs' identifier, enable and suppress words
    // are those it was made from; otherwise they walk until it pays to make
    // it again. Those bytes are compared once per lookup batch, or on each
    // lookup after the watched document reports a write (every lookup when
    // none is watched).
    const CCfgChanDesc* Find(std::int16_t id) const;
    bool Contains(std::int16_t id) const { return Find(id) != nullptr; }
    // Whether the next lookup can answer from the index.
    bool IsIndexed() const { return IndexHolds(); }

    // While a batch is open on the list, its lookups compare the image with
    // the index only once: the image must not change meanwhile. For loops
    // of lookups. Attaching to a null list does nothing.
    class CLookupBatch {
    public:
        CLookupBatch() = default;
        explicit CLookupBatch(const CCfgChanDescList* list) { Attach(list); }
        ~CLookupBatch();
        CLookupBatch(const CLookupBatch&) = delete;
        CLookupBatch& operator=(const CLookupBatch&) = delete;

        // Opens the batch on the list unless it is open on one already.
        void Attach(const CCfgChanDescList* list);

    private:
        const CCfgChanDescList* m_list = nullptr;
    };
    // Clears the set, then adds the non-zero identifier of every enabled
    // reference, inputs and outputs, negative ones included.
    void CollectUsedIds(IdentSet& ids) const;
    // Zeroes count words of table, then stores at index X the identifier of
    // every enabled output whose index word X lies in 1 .. count - 1; later
    // references overwrite earlier ones.
    void BuildXMap(std::int16_t* table, std::int16_t count) const;

private:
    friend class CCfgChanDesc;

    // Any edit of the references drops the index.
    void NoteEdit() { ++m_edits; }
    bool IndexHolds() const;
    bool ImageMatchesIndex() const;
    bool WritesSinceCheck() const;
    void CheckTrustedIndex() const;
    void FillFirstOutputs(std::vector<std::int32_t>& firstOutput) const;
    void BuildIndex() const;
    void DropIndex() const;

    std::vector<CCfgChanDesc> m_descs;
    std::uint64_t m_edits = 0;
    std::uint8_t* m_image = nullptr;
    std::size_t m_imageSize = 0;
    const CImageWrites* m_writes = nullptr;

    // The index: the position of the first active output of each positive
    // identifier, -1 for none; the list edit and image it was made over;
    // the byte ranges of the image its answers depend on and a copy of them.
    mutable bool m_indexed = false;
    mutable std::uint64_t m_indexEdits = 0;
    mutable const std::uint8_t* m_indexImage = nullptr;
    mutable std::size_t m_indexImageSize = 0;
    mutable std::vector<std::int32_t> m_firstOutput;
    mutable std::vector<std::pair<std::size_t, std::size_t>> m_ranges;
    mutable std::vector<std::uint8_t> m_snapshot;
    // The watched write count when the image last matched the index.
    mutable std::uint64_t m_checkedWrites = 0;
    // References walked since the index was last dropped.
    mutable std::size_t m_walked = 0;
    // Open lookup batches, and whether the index was compared with the
    // image since the first of them opened.
    mutable int m_batches = 0;
    mutable bool m_batchCompared = false;
};

// The list's references for editing: each call that can change them, or
// hands out a reference to change one through, counts as an edit. A
// reference held past the call tells its owner of its own changes, so a
// list should hold only references it owns.
class CCfgChanDescList::CDescs {
public:
    using iterator = std::vector<CCfgChanDesc>::iterator;

    explicit CDescs(CCfgChanDescList& list) : m_list(list) {}

    std::size_t size() const { return m_list.m_descs.size(); }
    bool empty() const { return m_list.m_descs.empty(); }
    const CCfgChanDesc* data() const { return m_list.m_descs.data(); }

    CCfgChanDesc& operator[](std::size_t i) { return Edit()[i]; }
    CCfgChanDesc& front() { return Edit().front(); }
    CCfgChanDesc& back() { return Edit().back(); }
    iterator begin() { return Edit().begin(); }
    iterator end() { return Edit().end(); }

    void push_back(const CCfgChanDesc& desc) { Edit().push_back(desc); }
    template <typename... Args>
    CCfgChanDesc& emplace_back(Args&&... args)
    {
        return Edit().emplace_back(std::forward<Args>(args)...);
    }
    iterator erase(iterator first, iterator last) { return Edit().erase(first, last); }
    iterator erase(iterator at) { return Edit().erase(at); }
    void pop_back() { Edit().pop_back(); }
    void clear() { Edit().clear(); }
    void reserve(std::size_t count) { m_list.m_descs.reserve(count); }
    void resize(std::size_t count, const CCfgChanDesc& fill) { Edit().resize(count, fill); }
    void assign(std::vector<CCfgChanDesc> descs) { Edit() = std::move(descs); }

private:
    std::vector<CCfgChanDesc>& Edit()
    {
        m_list.NoteEdit();
        return m_list.m_descs;
    }

    CCfgChanDescList& m_list;
};

inline CCfgChanDescList::CDescs CCfgChanDescList::GetDescs()
{
    return CDescs(*this);
}

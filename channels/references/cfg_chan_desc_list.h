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
// the image they point into (not owned, only read). Each device type fills
// it by walking its own image layout, and notes the bytes of the image that
// decided which references there are and what they are called (counts,
// headers, code): at its first use after a write that changed them, the
// list is made again from the image, so it never names places the image no
// longer holds.
class CCfgChanDescList {
public:
    class CDescs;
    class CFound;

    CCfgChanDescList() = default;
    // Virtual: the document deletes the per-device list through this base.
    virtual ~CCfgChanDescList() = default;

    CCfgChanDescList(const CCfgChanDescList&) = delete;
    CCfgChanDescList& operator=(const CCfgChanDescList&) = delete;

    // A new, empty list of the same device type.
    virtual std::unique_ptr<CCfgChanDescList> CreateEmpty() const = 0;

    const std::uint8_t* GetImage() const { return m_image; }
    std::size_t GetImageSize() const { return m_imageSize; }
    void SetImage(const std::uint8_t* image, std::size_t size)
    {
        m_image = image;
        m_imageSize = image ? size : 0;
        NoteEdit();
    }
    // The write record of the document that owns the image (not owned):
    // while it shows no write since the list last compared the image, the
    // list trusts its references and its index without comparing. Null
    // compares always.
    void WatchWrites(const CImageWrites* writes)
    {
        m_writes = writes;
        NoteEdit();
        m_structureCheck = {};
    }

    // Writes to the references go through the editor, so that lookups know
    // of them; reading a const list hands out the vector itself. Either is
    // made again first when the image's structure changed.
    CDescs GetDescs();
    const std::vector<CCfgChanDesc>& GetDescs() const
    {
        KeepStructure();
        return m_descs;
    }

    // The first active output reference of the identifier, or null. Once
    // lookups have walked the list twice over, they answer from an index of
    // the active outputs, which holds while the list is not edited and the
    // image bytes under the outputs' identifier, enable and suppress words
    // are those it was made from; otherwise they walk until it pays to make
    // it again. Those bytes are compared on a lookup after the watched
    // document reports a write or while it holds the image for writing
    // (every lookup when none is watched), at most once per lookup batch
    // otherwise.
    CFound Find(std::int16_t id) const;
    bool Contains(std::int16_t id) const;
    // Whether the next lookup can answer from the index.
    bool IsIndexed() const
    {
        KeepStructure();
        return IndexHolds();
    }

    // While a batch is open on the list, its lookups compare the image with
    // the index and the structure once, and again only after a write the
    // watched document reports or while it holds the image for writing; a
    // list that watches no document trusts its one comparison until the
    // batch ends. For loops of lookups. Attaching to a null list does
    // nothing.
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

protected:
    // The editor for the builders, which make the structure: it never makes
    // the list again first.
    CDescs EditDescs();
    // Makes the list again from its image; called when bytes noted with
    // NoteStructure changed. A list that notes none is never made again.
    virtual void Rebuild() {}
    // While building: the bytes at offset decided which references there
    // are or what they are called. The part inside the image is kept.
    void NoteStructure(std::int32_t offset, std::size_t bytes);
    // At the start of a build: no byte decides the references yet.
    void ForgetStructure();

private:
    friend class CCfgChanDesc;

    // Some bytes of the image and a copy of them, in blocks. Bytes a short
    // gap after a block join it, the gap's bytes copied but masked out, so
    // that words a few bytes apart are compared in one pass.
    struct CImageCopy {
        struct CBlock {
            std::size_t begin;
            std::size_t end;
            // Where its bytes, and its mask when it has one, start.
            std::size_t at;
            bool masked;
        };
        std::vector<CBlock> blocks;
        std::vector<std::uint8_t> bytes;
        std::vector<std::uint8_t> mask;

        void Clear();
        bool Empty() const { return blocks.empty(); }
        void Add(const std::uint8_t* image, std::size_t begin, std::size_t end, std::size_t gap);
        bool Matches(const std::uint8_t* image) const;
    };
    // When the image was last compared with a copy: whether it was at all,
    // the watched write count then, and whether the open lookup batches had
    // begun.
    struct CImageCheck {
        bool compared = false;
        std::uint64_t writes = 0;
        bool inBatch = false;
    };

    // Any edit of the references drops the index, and ends the answers
    // lookups gave before it.
    void NoteEdit() { ++m_edits; }
    // Whether the image may have changed since the check: a write reported
    // since, or a handle open now; without a watched document, anything
    // but an open batch that compared already.
    bool ChangedSince(const CImageCheck& check) const
    {
        if (!check.compared)
            return true;
        if (m_writes)
            return m_writes->holders > 0 || m_writes->count != check.writes;
        return !(m_batches > 0 && check.inBatch);
    }
    // The checked build's comparison on a trusted answer, once per batch;
    // notes that it ran.
    bool TrustCheckDue(CImageCheck& check) const;
    void NoteCompared(CImageCheck& check) const;
    void KeepStructure() const;
    void CompareStructure() const;
    void CheckTrustedStructure() const;
    bool IndexHolds() const;
    void CheckTrustedIndex() const;
    void FillFirstOutputs(std::vector<std::int32_t>& firstOutput) const;
    void BuildIndex() const;
    void DropIndex() const;

    std::vector<CCfgChanDesc> m_descs;
    std::uint64_t m_edits = 0;
    const std::uint8_t* m_image = nullptr;
    std::size_t m_imageSize = 0;
    const CImageWrites* m_writes = nullptr;

    // The bytes the references were made from, and when they were last
    // compared with the image.
    CImageCopy m_structure;
    mutable CImageCheck m_structureCheck;

    // The index: the position of the first active output of each positive
    // identifier, -1 for none; the list edit and image it was made over;
    // the bytes of the image its answers depend on and when they were last
    // compared.
    mutable bool m_indexed = false;
    mutable std::uint64_t m_indexEdits = 0;
    mutable const std::uint8_t* m_indexImage = nullptr;
    mutable std::size_t m_indexImageSize = 0;
    mutable std::vector<std::int32_t> m_firstOutput;
    mutable CImageCopy m_indexCopy;
    mutable CImageCheck m_indexCheck;
    // References walked since the index was last dropped.
    mutable std::size_t m_walked = 0;
    // Open lookup batches.
    mutable int m_batches = 0;
};

// A lookup's answer: the reference found, or none. It names that reference
// only while the list is as the lookup left it: once the list is edited or
// made again (after a write that changed the image's structure) the same
// place holds another reference, so the checked build stops at its use.
class CCfgChanDescList::CFound {
public:
    CFound() = default;
    CFound(std::nullptr_t) {}

    explicit operator bool() const { return m_desc != nullptr; }
    const CCfgChanDesc& operator*() const { return *Checked(); }
    const CCfgChanDesc* operator->() const { return Checked(); }

    friend bool operator==(const CFound& found, const CCfgChanDesc* desc) { return found.m_desc == desc; }
    friend bool operator==(const CFound& found, std::nullptr_t) { return found.m_desc == nullptr; }
    friend bool operator==(const CFound& a, const CFound& b) { return a.m_desc == b.m_desc; }

private:
    friend class CCfgChanDescList;
    CFound(const CCfgChanDescList& list, const CCfgChanDesc* desc)
        : m_list(&list), m_desc(desc), m_edits(list.m_edits)
    {
    }
    const CCfgChanDesc* Checked() const;

    const CCfgChanDescList* m_list = nullptr;
    const CCfgChanDesc* m_desc = nullptr;
    std::uint64_t m_edits = 0;
};

inline bool CCfgChanDescList::Contains(std::int16_t id) const
{
    return Find(id) != nullptr;
}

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
    KeepStructure();
    return CDescs(*this);
}

inline CCfgChanDescList::CDescs CCfgChanDescList::EditDescs()
{
    return CDescs(*this);
}

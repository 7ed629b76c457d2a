#pragma once

#include "channels/references/cfg_chan_desc.h"
#include "channels/references/ident_set.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Every channel reference of one configuration image, in build order, with
// the image they point into (not owned). Each device type fills it by
// walking its own image layout.
class CCfgChanDescList {
public:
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
    }

    std::vector<CCfgChanDesc>& GetDescs() { return m_descs; }
    const std::vector<CCfgChanDesc>& GetDescs() const { return m_descs; }

    // The first active output reference of the identifier, or null.
    const CCfgChanDesc* Find(std::int16_t id) const;

    // While a batch is open on the list, Find and Contains answer from an
    // index of the active outputs, made once the lookups have walked the
    // list twice over, instead of walking every reference; the image and
    // the list must not change meanwhile. For loops of lookups. Attaching
    // to a null list does nothing.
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
    bool Contains(std::int16_t id) const { return Find(id) != nullptr; }
    // Clears the set, then adds the non-zero identifier of every enabled
    // reference, inputs and outputs, negative ones included.
    void CollectUsedIds(IdentSet& ids) const;
    // Zeroes count words of table, then stores at index X the identifier of
    // every enabled output whose index word X lies in 1 .. count - 1; later
    // references overwrite earlier ones.
    void BuildXMap(std::int16_t* table, std::int16_t count) const;

private:
    void BuildIndex() const;

    std::vector<CCfgChanDesc> m_descs;
    // Open lookup batches, the references their walks have visited, and
    // their index: the position of the first active output of each
    // identifier, -1 for none; empty until it pays to make it.
    mutable int m_batches = 0;
    mutable std::size_t m_batchWalked = 0;
    mutable std::vector<std::int32_t> m_firstOutput;
    std::uint8_t* m_image = nullptr;
    std::size_t m_imageSize = 0;
};

#pragma once

#include "channels/references/cfg_chan_desc_list.h"
#include "channels/references/ident_set.h"
#include "channels/references/image_write_handle.h"
#include "device/owned_part.h"
#include "foundation/device_family.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CChannelListFiler;
class CConfigTreeBase;
class ChannelList;
class CDeviceConfigHelper;
class CDeviceConfigFiler;
class IQuarnDevice;

// The base of every configuration document, whatever its device: the
// device family and its constants, the document's helper and filer (owned),
// the channel dictionary it names its channels from, the cached list of
// channel references in its image, and the stacks of channel identifiers
// that open setup dialogs have added or removed but not yet committed.
class CDeviceConfig {
public:
    // Levels of nested setup dialogs the identifier stacks record.
    static constexpr std::int32_t kIdentLevels = 10;
    // Format version of the PC customisation block.
    static constexpr std::int16_t kUserCustomisationVersion = 100;

    virtual ~CDeviceConfig();
    CDeviceConfig& operator=(const CDeviceConfig&) = delete;

    virtual std::unique_ptr<CDeviceConfig> Clone() const = 0;
    // A new default document of the same kind.
    virtual std::unique_ptr<CDeviceConfig> CreateNew() const = 0;
    // The base part shares the other document's channel list filer when this
    // one owns none and the other does.
    virtual void CopyFrom(const CDeviceConfig& other);
    virtual bool IsEqual(const CDeviceConfig& other) const = 0;
    // The image to read. Writers take WriteImage.
    virtual const std::uint8_t* GetImage() const = 0;
    const std::uint8_t* GetConstImage() const { return GetImage(); }
    virtual std::int32_t GetImageSize() const = 0;
    virtual std::int16_t GetImageVersion() const = 0;
    // data may be the document's own image (a file read straight into it).
    virtual bool SetImage(const std::uint8_t* data, std::int32_t size, std::int16_t version) = 0;
    virtual std::int32_t CompareImage(const std::uint8_t* data, std::int32_t size) const = 0;
    virtual std::uint32_t ComputeImageCrc() const = 0;
    virtual std::uint32_t GetImageCrc() const = 0;
    virtual void SetImageCrc(std::uint32_t crc) = 0;
    virtual void StampImage(std::int32_t serial, std::uint32_t customisationCrc,
                            std::int16_t customisationVersion, std::uint32_t customisationSize,
                            std::int16_t extraWord) = 0;
    virtual void UpdateImageCrc() = 0;
    virtual void SetConfigName(const std::string& fileName) = 0;
    virtual bool ExportDbcFile(const std::string& fileName) = 0;
    virtual IQuarnDevice* GetRootDevice() = 0;
    virtual void AssignRootDevice(const IQuarnDevice* source) = 0;
    virtual CDeviceConfigHelper* GetHelper() { return m_helper.Get(); }
    virtual CDeviceConfigFiler* GetFiler() { return m_filer.Get(); }
    // Builds the channel reference list of the image and caches it with
    // SetChanDescList.
    virtual void BuildChanDescList() = 0;
    // Stores a new configuration tree of the document, owned by the caller;
    // true when it did. The per-device document makes one; the base none.
    virtual bool CreateConfigTree(std::unique_ptr<CConfigTreeBase>& tree, std::int32_t value);

    // The family's row of the device family table; null for an index outside 0 to 6.
    const DEVICE_FAMILY_INFO* GetFamilyInfo() const { return m_familyInfo; }
    // The family's configuration area minus the image size; negative when
    // the image is larger, 0 without a family.
    std::int32_t GetFreeConfigSpace() const;
    std::int16_t GetUserCustomisationVersion() const { return kUserCustomisationVersion; }
    // The family's logging block minus its 256-byte header; 0 without a family.
    std::uint32_t GetLogBlockDataSize() const;
    // The logging block divided by the burst log count; 0 without a family
    // or count.
    std::uint32_t GetBurstLogBlockSize() const;

    CChannelListFiler* GetChannelListFiler() const { return m_channelListFiler; }
    bool OwnsChannelListFiler() const { return m_ownsChannelListFiler; }
    // Deletes the current filer when it is owned and a different object,
    // then keeps the new one, owned only when owns is set and it is not null.
    void SetChannelListFiler(CChannelListFiler* filer, bool owns);
    // The dictionary of the channel list filer; null without a filer.
    ChannelList* GetChannelList() const;

    // The cached reference list, built first when there is none. It follows
    // the image itself: a write that changes which references there are is
    // seen at the list's next use.
    CCfgChanDescList* GetChanDescList();

    // The image to write, held for writing while the handle lives: keep it
    // over every write through its bytes, lookups between them included.
    // The document must outlive it.
    CImageWriteHandle WriteImage();

    // Identifier-change stacks: a dialog opens a level when it opens, records
    // the channel identifiers it assigns or frees, and commits the level on
    // OK or discards it otherwise.
    void BeginIdentChanges();
    void AddIdent(std::int16_t id);
    void RemoveIdent(std::int16_t id);
    void DiscardIdentChanges();
    void CommitIdentChanges();
    void ResetIdentChanges();
    std::int32_t GetIdentLevel() const { return m_identLevel; }
    // The set at a 0-based level; readers pass GetIdentLevel() - 1. An index
    // outside 0 to 9 raises std::out_of_range.
    const IdentSet& GetAddedIdents(std::int32_t index) const;
    const IdentSet& GetRemovedIdents(std::int32_t index) const;

protected:
    // Creates the document's own channel list filer over the process-wide
    // one. The helper and filer may be empty.
    CDeviceConfig(std::int32_t familyIndex, COwnedPart<CDeviceConfigHelper> helper,
                  COwnedPart<CDeviceConfigFiler> filer);
    // Clones of the other's helper and filer; shares the other's channel list
    // filer without owning it, so the copy must not outlive the other.
    CDeviceConfig(const CDeviceConfig& other);

    // The bytes WriteImage hands out.
    virtual std::uint8_t* GetWritableImage() = 0;
    // For the document's own writes, made without a handle.
    void ReportImageWrite() { ++m_imageWrites.count; }

    void SetChanDescList(std::unique_ptr<CCfgChanDescList> list);
    bool HasChanDescList() const { return m_chanDescList != nullptr; }
    // For a document that changes how it builds its list (not its image):
    // the next GetChanDescList builds it again.
    void ClearChanDescList();

private:
    void InitFamily();

    std::int32_t m_familyIndex;
    const DEVICE_FAMILY_INFO* m_familyInfo = nullptr;
    COwnedPart<CDeviceConfigHelper> m_helper;
    COwnedPart<CDeviceConfigFiler> m_filer;
    CChannelListFiler* m_channelListFiler = nullptr; // owned when m_ownsChannelListFiler
    bool m_ownsChannelListFiler = false;
    std::unique_ptr<CCfgChanDescList> m_chanDescList;
    CImageWrites m_imageWrites;
    std::array<IdentSet, kIdentLevels> m_addedIdents;
    std::array<IdentSet, kIdentLevels> m_removedIdents;
    std::int32_t m_identLevel = 0;
};

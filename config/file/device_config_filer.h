#pragma once

#include "config/config_file_layer.h"
#include "config/dbc_side_file.h"
#include "channels/references/ident_set.h"
#include "config/file/cfg_convert_vect.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

class CDeviceConfig;

// Reads and writes the configuration file of one document: the binary image,
// then blocks of a chunk header, a description block and a body. This base
// holds the file naming, the upgrade of older versions, the "USERCHN" block,
// the backups and the ".dbc" side file; the per-device filer adds its device
// blocks.
class CDeviceConfigFiler {
public:
    // Not owned; may be null.
    CDeviceConfigFiler(std::string extensionLetter, CDeviceConfig* document);
    virtual ~CDeviceConfigFiler();
    CDeviceConfigFiler(const CDeviceConfigFiler&) = delete;
    CDeviceConfigFiler& operator=(const CDeviceConfigFiler&) = delete;

    void SetDocument(CDeviceConfig* document) { m_document = document; }
    CDeviceConfig* GetDocument() const { return m_document; }
    const std::string& GetExtensionLetter() const { return m_extensionLetter; }
    // The conversion chain, made for the bound document on first use.
    CCfgConvertVect* GetConvertVect();

    virtual std::unique_ptr<CDeviceConfigFiler> Clone() const = 0;
    // Reads the file into the document. The file is read into a new document
    // of the same kind and taken over only when all of it was read, so a
    // file that fails leaves the document as it was. False without a document
    // or family; the file exceptions otherwise. converted tells whether the
    // file was upgraded from an older version; newFileName then receives the
    // name in the current version ("" when that file exists).
    virtual bool Load(const std::string& fileName, bool* converted = nullptr, std::string* newFileName = nullptr);
    virtual void GetOlderVersionsFilter(std::string& description, std::string& pattern) const = 0;
    virtual void GetOtherFilesFilter(std::string& description, std::string& pattern) const = 0;
    // Ends the reading of a configuration, from a file or from a logger,
    // once its image and blocks are in: runs the follow-up conversions of
    // the chain's last upgrade, then what an upgraded one needs.
    void FinishReading(bool converted);
    // Whether the last reading upgraded an older version, whose follow-ups
    // may have rebuilt the device tree.
    bool WasUpgraded() const { return m_upgraded; }
    virtual bool ReadLegacyDeviceStream(std::istream& stream) = 0;
    // Gives the document its own channel list filer, reset to its parent's list.
    virtual void BeginBlocks();
    virtual bool EndBlocks() { return true; }
    // Called for every block with the stream after its description block;
    // true when it consumed the block.
    virtual bool ReadBlock(std::istream& stream, std::int32_t bytesRead, const std::string& tag,
                           std::int32_t tagLength, std::int32_t version, std::int32_t size);
    virtual void WriteBlocks(std::ostream& stream);

    // Writes the file: the image, named after the file and with its CRC
    // renewed, then the blocks. The new file is written beside the old one
    // and put in its place only when complete, so a failing save leaves the
    // old file whole. EFileCantWrite or EFileWrite when it fails.
    void Save(const std::string& fileName, CConfigFileLayer& layer = SystemConfigFileLayer());
    // The block loop over a stream standing after the image; also reads the
    // customisation block of a device.
    bool ReadBlocks(std::istream& stream);
    // The blocks the configuration sender stores behind the image, and their
    // reading back.
    std::string BuildCustomisationBlock();
    bool ReadCustomisationBlock(const std::uint8_t* data, std::size_t size);
    // The display-module mode a customisation block read back carried. The
    // block is the logger's configuration, not the current one: the
    // process's mode stays as it was, and this document's blocks are written
    // with the mode they came with until it becomes current.
    std::optional<bool> GetCarriedDisplayMode() const { return m_carriedDisplayMode; }
    void ForgetCarriedDisplayMode() { m_carriedDisplayMode.reset(); }
    // Whether the last block loop took a block of the tag (its first 7 characters).
    bool WasBlockTaken(const std::string& tag) const { return m_takenBlocks.count(tag.substr(0, 7)) != 0; }

    std::string GetVersionedName() const;
    std::string GetVersionedNameFor(std::int32_t version) const;
    std::string GetVersionPattern() const;
    bool ParseVersionFromExtension(const std::string& extension, std::int32_t* version = nullptr) const;
    bool NeedsConversion(std::int16_t versionWord) const;
    static std::string GetTitle();

    std::string GetSaveBackupName(const std::string& sourceFile) const;
    std::string GetDeviceBackupName(const std::string& sourceFile) const;
    std::string BuildBackupName(const std::string& sourceFile, const std::string& folder,
                                std::int32_t version) const;
    void PruneSaveBackups() const;
    void PruneDeviceBackups() const;
    void PruneBackups(const std::string& folder, int limit,
                      CConfigFileLayer& layer = SystemConfigFileLayer()) const;
    bool FindMatchingConfigFile(const std::uint8_t* imageStart, std::size_t count, std::string* foundName) const;
    static bool SearchConfigFile(const std::string& folder, const std::string& fileName, std::uint32_t crc,
                                 const std::vector<std::string>& excludedFolders, int depth, bool descend,
                                 std::string& foundName);
    // The ".dbc" file beside the saved configuration, tried 7 times.
    void WriteDbcFile(const std::string& fileName, const DbcRetryPause& pause = PauseHandlingEvents);

protected:
    // Runs on the filer of the new document that a file was read into,
    // before its content is taken over.
    virtual void FinishLoad(bool /*converted*/) {}
    // Takes over what the file gave the loaded document: the image and the
    // channel list here, the device blocks in the per-device filer.
    virtual void TakeOverLoaded(CDeviceConfig& loaded, const CDeviceConfigFiler& loadedFiler);


private:
    // Reads the file into the bound document itself.
    bool LoadIntoDocument(const std::string& fileName, bool* converted, std::string* newFileName);
    // Gives the document the image read from the file; EFileFormat naming
    // the file when it does not take it.
    void TakeImage(const std::uint8_t* image, std::int32_t size, std::int16_t version, const std::string& fileName);
    // The document's own channel list filer, under the global one.
    void EnsureOwnChannelListFiler();
    void WriteContent(std::ostream& stream);
    IdentSet CollectReferencedIds();

    std::string m_extensionLetter;
    CDeviceConfig* m_document;
    std::unique_ptr<CCfgConvertVect> m_convertVect;
    std::set<std::string> m_takenBlocks;
    bool m_upgraded = false;
    std::optional<bool> m_carriedDisplayMode;
};

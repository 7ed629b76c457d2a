#pragma once

#include "config/config_file_layer.h"
#include "config/file/device_config_filer.h"
#include "device/device_config.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace filertest {

// A KVR-family document with a real-sized image and nothing else the file
// carries but the channel list and one text block; its filer has no device
// blocks but that "TESTTXT" block.
class CFileTestDocument : public CDeviceConfig {
public:
    static constexpr std::int32_t kImageSize = 811352;
    // Where the referenced channel id lies in the image.
    static constexpr std::int32_t kReferenceOffset = 100000;

    CFileTestDocument();

    std::unique_ptr<CDeviceConfig> Clone() const override;
    std::unique_ptr<CDeviceConfig> CreateNew() const override;
    bool IsEqual(const CDeviceConfig& other) const override;
    std::uint8_t* GetWritableImage() override { return m_image.data(); }
    const std::uint8_t* GetImage() const override { return m_image.data(); }
    std::int32_t GetImageSize() const override { return kImageSize; }
    std::int16_t GetImageVersion() const override;
    bool SetImage(const std::uint8_t* data, std::int32_t size, std::int16_t version) override;
    std::int32_t CompareImage(const std::uint8_t*, std::int32_t) const override { return 0; }
    std::uint32_t ComputeImageCrc() const override;
    std::uint32_t GetImageCrc() const override;
    void SetImageCrc(std::uint32_t crc) override;
    void StampImage(std::int32_t, std::uint32_t, std::int16_t, std::uint32_t, std::int16_t) override {}
    void UpdateImageCrc() override { SetImageCrc(ComputeImageCrc()); }
    void SetConfigName(const std::string& fileName) override;
    bool ExportDbcFile(const std::string& fileName) override;
    IQuarnDevice* GetRootDevice() override { return nullptr; }
    void AssignRootDevice(const IQuarnDevice*) override {}
    void BuildChanDescList() override;

    std::string ConfigName() const;
    const std::vector<std::uint8_t>& Image() const { return m_image; }
    void SetReferencedChannel(std::int16_t id);

    std::string Text;
    // ExportDbcFile fails this many times before it succeeds.
    int DbcFailures = 0;
    std::vector<std::string> DbcNames;

private:
    std::vector<std::uint8_t> m_image;
};

class CFileTestFiler : public CDeviceConfigFiler {
public:
    explicit CFileTestFiler(CDeviceConfig* document) : CDeviceConfigFiler("K", document) {}

    std::unique_ptr<CDeviceConfigFiler> Clone() const override
    {
        return std::make_unique<CFileTestFiler>(GetDocument());
    }
    void GetOlderVersionsFilter(std::string& description, std::string& pattern) const override
    {
        description.clear();
        pattern.clear();
    }
    void GetOtherFilesFilter(std::string& description, std::string& pattern) const override
    {
        description.clear();
        pattern.clear();
    }
    bool ReadLegacyDeviceStream(std::istream&) override { return false; }
    bool ReadBlock(std::istream& stream, std::int32_t bytesRead, const std::string& tag, std::int32_t tagLength,
                   std::int32_t version, std::int32_t size) override;
    void WriteBlocks(std::ostream& stream) override;

protected:
    void TakeOverLoaded(CDeviceConfig& loaded, const CDeviceConfigFiler& loadedFiler) override;
};

// The process-wide channel dictionary is built on first use; without a
// master file it would ask, so it is told not to.
void QuietChannelFilers();

// Bytes of a block: header, description, body.
std::string Block(const std::string& tag, std::int32_t version, std::int32_t length, const std::string& body = "");
// The image a test file starts with: the version word at 4, a marker byte.
std::string TestImage(std::int16_t versionWord, std::uint8_t marker);

// Passes everything to the real file system and fails the n-th write (1-based).
class CWriteFailingLayer : public CConfigFileLayer {
public:
    explicit CWriteFailingLayer(int failAt) : m_failAt(failAt) {}

    bool Exists(const std::string& path) override { return SystemConfigFileLayer().Exists(path); }
    int Permissions(const std::string& path) override { return SystemConfigFileLayer().Permissions(path); }
    std::unique_ptr<IConfigWriteFile> Create(const std::string& path, int permissions) override;
    bool Rename(const std::string& from, const std::string& to) override
    {
        return SystemConfigFileLayer().Rename(from, to);
    }
    bool RenameNew(const std::string& from, const std::string& to) override
    {
        return SystemConfigFileLayer().RenameNew(from, to);
    }
    bool Remove(const std::string& path) override { return SystemConfigFileLayer().Remove(path); }
    bool SetReadOnly(const std::string& path, bool readOnly) override
    {
        return SystemConfigFileLayer().SetReadOnly(path, readOnly);
    }
    bool SyncFolder(const std::string& folder) override { return SystemConfigFileLayer().SyncFolder(folder); }

    int Writes = 0;
    bool Failed = false;

private:
    int m_failAt;
};

} // namespace filertest

#include "config/checks/setup_template.h"

#include "config/file/config_block_io.h"
#include "config/file/device_block_bodies.h"
#include "device/device_pointer_archive.h"
#include "device/quarn_device.h"
#include "foundation/file_chunk.h"

#include <array>
#include <sstream>
#include <string>
#include <utility>

namespace {

constexpr const char* kTemplateTag = "GEXNET";
constexpr std::int32_t kTemplateVersion = 118;
constexpr const char* kTemplateText = "gexnet info";

} // namespace

bool ReadSetupTemplate(std::istream& stream, IQuarnDevice* device)
{
    std::array<char, kConfigBlockHeadSize> head {};
    stream.read(head.data(), head.size());
    if (stream.gcount() != static_cast<std::streamsize>(head.size()) || device == nullptr)
        return false;
    std::istringstream headBytes(std::string(head.data(), head.size()));
    TFileChunkHeader header;
    ReadChunkHeader(header, headBytes);
    if (header.TagText() != kTemplateTag || header.Version <= 117)
        return false;
    CheckFileFormat(header.Length >= kConfigBlockHeadSize);
    const std::optional<std::string> body = ReadConfigBlockBody(stream, header.Length - kConfigBlockHeadSize);
    if (!body)
        return false;
    std::istringstream bodyBytes(*body);
    CGexnetArchiveLoader loader(bodyBytes);
    IQuarnDevice* root = loader.GetRoot();
    if (root == nullptr || root->GetHardwareType() != device->GetHardwareType())
        return false;
    device->Assign(root);
    return true;
}

void WriteSetupTemplate(std::ostream& stream, IQuarnDevice* device)
{
    WriteConfigBlock(stream, kTemplateTag, kTemplateVersion, kTemplateText, WriteDeviceTreeBody(device));
}

void SwapWordsInEngineLog(std::uint8_t* record)
{
    if (record == nullptr)
        return;
    for (std::int32_t i = 0; i < kEngineLogRecordValues; ++i) {
        std::uint8_t* value = record + 4 * i;
        std::swap(value[0], value[2]);
        std::swap(value[1], value[3]);
    }
}

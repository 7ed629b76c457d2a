// Get Configuration's reading of the logger: the input is what the logger's
// configuration memory holds. A flags byte, the customisation block's length
// (two bytes), the block (stored raw or compressed, as a sender leaves it),
// then the start of the binary image; the rest of the image is zeros. The
// image carries the family's version unless the flags leave the input's,
// and the block's size, version and CRC unless the flags leave those too.
// A read either refuses with an error or puts exactly the logger's image in
// the document; the block never reads past what the logger holds.
#include "calibration/calibration_model.h"
#include "comms/comms_messages.h"
#include "comms/dash_comms.h"
#include "comms/memory_areas.h"
#include "config/document/config_image.h"
#include "config/file/cfg_convert_vect.h"
#include "device/kvr/dev_wft.h"
#include "foundation/crc.h"
#include "foundation/progress.h"
#include "foundation/prompt.h"
#include "fuzz/fuzz_quiet_comms.h"
#include "fuzz/fuzz_quiet_filers.h"
#include "fuzz/fuzz_support.h"
#include "tests/comms/memory_transport.h"
#include "workflow/config_send_recv.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

namespace ci = config_image;
using Document = CDeviceConfigT<Dev_WFT>;

constexpr std::uint8_t kKeepVersion = 1;
constexpr std::uint8_t kKeepBlockFields = 2;

// The reading alone is fuzzed, not the version steps (cfg_chains has them):
// an older version is as unknown as any other, and the read refuses it.
class CCurrentVersionOnly : public CCfgConvertVect {
public:
    explicit CCurrentVersionOnly(CfgConvertChainInfo info) : m_info(std::move(info)) {}
    std::int32_t GetImageSize(std::int16_t versionWord) const override
    {
        return versionWord / 10 == m_info.CurrentVersionWord / 10 ? m_info.CurrentImageSize : 0;
    }
    bool Convert(const std::uint8_t*, std::int16_t, std::vector<std::uint8_t>&, std::int16_t&) override
    {
        return false;
    }
    void RunFollowUpConversions(CDeviceConfig&) override {}
    void Clear() override {}

private:
    CfgConvertChainInfo m_info;
};

// The logger's memory: words high byte first, as MemoryTransport keeps them.
void Store(kvrtest::MemoryTransport& memory, int area, std::uint32_t at, const std::uint8_t* bytes, std::size_t count)
{
    std::vector<std::uint8_t>& cells = memory.Areas[area];
    cells.resize(std::max<std::size_t>(cells.size(), at + count + 1), 0);
    for (std::size_t i = 0; i < count; ++i)
        cells[(at + i) ^ 1u] = bytes[i];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        kvrfuzz::QuietChannelFilers();
        InstallCalibrationModel();
        kvrfuzz::QuietComms();
        SetCfgConvertVectFactory(
            [](const CfgConvertChainInfo& info) { return std::make_unique<CCurrentVersionOnly>(info); });
        return true;
    }();
    (void)ready;
    // Made once: a fresh one per input would cost most of the run. Each read
    // replaces the image and the customisations it holds.
    static Document& document = *new Document();

    const std::uint8_t flags = size > 0 ? data[0] : 0;
    std::size_t at = 1;
    const std::size_t declared = size >= 3 ? (data[1] | (data[2] << 8)) : 0;
    at = std::min<std::size_t>(3, size);
    const std::size_t blockLength = std::min(declared, size - at);
    std::vector<std::uint8_t> block(data + at, data + at + blockLength);
    at += blockLength;
    std::vector<std::uint8_t> image(static_cast<std::size_t>(ci::kImageSize), 0);
    std::copy(data + at, data + std::min(size, at + image.size()), image.begin());
    const std::uint16_t family = static_cast<std::uint16_t>(document.GetFamilyInfo()->ConfigVersion * 10);
    if (!(flags & kKeepVersion))
        WriteImageInt16(image.data(), ci::kVersionOffset, static_cast<std::int16_t>(family));
    if (!(flags & kKeepBlockFields)) {
        WriteImageUInt32(image.data(), ci::kCustomisationSizeOffset, static_cast<std::uint32_t>(block.size()));
        WriteImageInt16(image.data(), ci::kCustomisationVersionOffset, static_cast<std::int16_t>(kCustomisationVersion));
        WriteImageUInt32(image.data(), ci::kCustomisationCrcOffset,
                         CalcCrc32(block.data(), static_cast<int>(block.size())));
    }

    auto memory = std::make_unique<kvrtest::MemoryTransport>();
    memory->SetWord(MemoryArea::ConfigVersion, 0, family);
    Store(*memory, MemoryArea::Configuration, 0, image.data(), image.size());
    Store(*memory, MemoryArea::Configuration, static_cast<std::uint32_t>(image.size()), block.data(), block.size());
    CDashComms comms(std::move(memory), 0, nullptr, {});

    CxQVDeviceConfigSendRecv reader(&document);
    std::uint16_t result = 0;
    if (kvrfuzz::Refuses([&] { result = reader.ReadConfiguration(comms, nullptr, true, false, nullptr); }))
        return 0;
    KVR_FUZZ_REQUIRE((result & ~(kConfigFromDevice | kConfigUpgraded)) == 0);
    // The image as the logger holds it, with what the document keeps of its
    // own: no volatile area, its family and its CRC.
    if (result == kConfigFromDevice) {
        std::memset(image.data() + ci::kVolatileAreaOffset, 0, ci::kVolatileAreaBytes);
        WriteImageInt16(image.data(), ci::kFamilyOffset, static_cast<std::int16_t>(Dev_WFT::GetFamilyId()));
        KVR_FUZZ_REQUIRE(std::memcmp(document.GetImage() + 4, image.data() + 4, image.size() - 4) == 0);
    }
    return 0;
}

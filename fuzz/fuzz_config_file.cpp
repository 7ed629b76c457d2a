// The blocks behind the image of a configuration file (and the customisation
// block a device hands back) read from outside bytes into a KVR document.
// Whatever was read writes out and reads back into a new document as the
// same bytes.
#include "config/document/device_config_t.h"
#include "config/file/device_config_filer_t.h"
#include "device/hardware_types.h"
#include "fuzz/fuzz_quiet_filers.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <string>

namespace {

std::string WriteBlocksOf(CDeviceConfigT<Dev_WFT>& document)
{
    return document.GetFiler()->BuildCustomisationBlock();
}

bool ReadBlocksInto(CDeviceConfigT<Dev_WFT>& document, const std::string& bytes)
{
    return kvrfuzz::Reads([&] {
        document.GetFiler()->ReadCustomisationBlock(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                    bytes.size());
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvrfuzz::QuietChannelFilers();
    // Process-wide; every input starts from the same mode.
    DisplayModuleMode = false;
    CDeviceConfigT<Dev_WFT> document;
    if (!ReadBlocksInto(document, kvrfuzz::Text(data, size)))
        return 0;

    const bool mode = DisplayModuleMode;
    const std::string written = WriteBlocksOf(document);
    CDeviceConfigT<Dev_WFT> again;
    KVR_FUZZ_REQUIRE(ReadBlocksInto(again, written));
    KVR_FUZZ_REQUIRE(DisplayModuleMode == mode);
    KVR_FUZZ_REQUIRE(WriteBlocksOf(again) == written);
    return 0;
}

// A HEX file is outside input: every record is bounded and checked, and
// nothing is stored outside a region, whatever the bytes.
#include "firmware/find_version.h"
#include "firmware/gex_firmware_loader.h"
#include "firmware/hex_memory_region.h"
#include "firmware/xqv_firmware_loader.h"
#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The regions of the vehicle interface modules and the logger families, ten
// in all, in one set.
struct AllRegions {
    AllRegions()
    {
        loaders.emplace_back(new CGEXFirmwareLoader);
        loaders.emplace_back(new CZGEXFirmwareLoader);
        loaders.emplace_back(new CRQV2FirmwareLoader);
        loaders.emplace_back(new CNQVFirmwareLoader);
        loaders.emplace_back(new CRQV3FirmwareLoader);
        loaders.emplace_back(new CHQV3FirmwareLoader);
        loaders.emplace_back(new CNQV3FirmwareLoader);
        loaders.emplace_back(new CBKYFirmwareLoader);
        for (auto& loader : loaders)
            loader->CreateRegions(regions, count);
    }
    ~AllRegions() { CFirmwareLoader::FreeRegions(regions, count); }
    std::vector<std::unique_ptr<CFirmwareLoader>> loaders;
    CHEXMemoryRegion* regions[kMaxFirmwareRegions] = {};
    int count = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static AllRegions all;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    const int result = CFirmwareLoader::LoadFirmwareStream(in, all.regions, all.count);
    KVR_FUZZ_REQUIRE(result == 0 || (result >= 4 && result <= 6) || result == 10);
    for (int i = 0; i < all.count; ++i) {
        const CHEXMemoryRegion& region = *all.regions[i];
        if (region.GetProgramLength() == 0)
            continue;
        const std::size_t from = static_cast<std::size_t>(region.GetProgramData() - region.GetData());
        KVR_FUZZ_REQUIRE(from + region.GetProgramLength() <= region.GetSize());
    }
    for (auto& loader : all.loaders) {
        std::istringstream again(text);
        std::string version;
        CFindVersion::FindInStream(*loader, again, version);
    }
    return 0;
}

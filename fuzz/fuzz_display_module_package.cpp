// The display module's firmware package check reads outside bytes whole:
// it never reads past them, and whatever it accepts starts as gzip does.
#include "display/display_module_package.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    if (IsDisplayModulePackage(bytes))
        KVR_FUZZ_REQUIRE(size >= 2 && data[0] == 0x1F && data[1] == 0x8B);
    return 0;
}

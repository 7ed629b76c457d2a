// An upgrade package chosen by the user is outside input: the check reads
// any bytes without reading past them or inflating without bound.
#include "firmware/upgrade_package.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    IsValidUpgradePackage(data, size);
    return 0;
}

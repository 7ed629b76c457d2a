// The telemetry area of a configuration image (packet table, security and
// link words) read from outside bytes into a KVR document: the input is the
// start of the area, the rest of it stays zero. A table that loads writes
// back into the image, and what was written loads again.
#include "config/document/device_config_t.h"
#include "config/telemetry/telemetry2_t.h"
#include "config/telemetry/w5_layout.h"
#include "device/kvr/dev_wft.h"
#include "fuzz/fuzz_quiet_filers.h"
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvrfuzz::QuietChannelFilers();
    CDeviceConfigT<Dev_WFT> document;
    CTelemetry2T<Dev_WFT>& telemetry = *document.GetTelemetry();
    std::uint8_t* area = telemetry.GetW5Area();
    std::memset(area, 0, w5_layout::kAreaSize);
    std::memcpy(area, data, std::min(size, w5_layout::kAreaSize));

    if (!telemetry.LoadFromImage())
        return 0;
    const int loaded = telemetry.GetChannelCount();
    telemetry.SaveToImage();
    KVR_FUZZ_REQUIRE(telemetry.LoadFromImage());
    // Packets past the table's room are dropped on writing; nothing is added.
    KVR_FUZZ_REQUIRE(telemetry.GetChannelCount() <= loaded);
    return 0;
}

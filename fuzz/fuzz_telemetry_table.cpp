// The telemetry area of a configuration image (packet table, security and
// link words) read from outside bytes into a KVR document: the input is the
// start of the area, the rest of it stays zero. A table that loads writes
// back into the image, and what was written loads again.
#include "channels/references/cfg_chan_desc_list.h"
#include "config/document/device_config_t.h"
#include "config/telemetry/telemetry2_t.h"
#include "config/telemetry/w5_layout.h"
#include "device/kvr/dev_wft.h"
#include "fuzz/fuzz_quiet_filers.h"
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Whether a channel is connected comes from the document's references,
// which lie outside the telemetry area and do not change with the input.
// The defaults generate no channel, so the references the input can reach
// are none: an empty list answers every question as the whole list does,
// and each channel of a table costs no walk over tens of thousands of
// references.
class TelemetryDocument : public CDeviceConfigT<Dev_WFT> {
public:
    TelemetryDocument()
    {
        CCfgChanDescList& all = *GetChanDescList();
        const std::uint8_t* area = GetTelemetry()->GetW5Area();
        const auto first = static_cast<std::int32_t>(area - GetImage());
        const auto last = first + static_cast<std::int32_t>(w5_layout::kAreaSize);
        auto inArea = [&](std::int32_t offset) { return offset >= first && offset < last; };
        for (const CCfgChanDesc& desc : all.GetDescs()) {
            KVR_FUZZ_REQUIRE(!desc.IsActiveOutput());
            KVR_FUZZ_REQUIRE(!desc.IsOutput()
                             || !(inArea(desc.GetIdentOffset()) || inArea(desc.GetEnableOffset())
                                  || inArea(desc.GetSuppressOffset())));
        }
        std::unique_ptr<CCfgChanDescList> reached = all.CreateEmpty();
        reached->SetImage(GetWritableImage(), static_cast<std::size_t>(GetImageSize()));
        SetChanDescList(std::move(reached));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvrfuzz::QuietChannelFilers();
    // One document for every input: only its telemetry area is read and
    // written, and it is filled afresh each time.
    static TelemetryDocument document;
    CTelemetry2T<Dev_WFT>& telemetry = *document.GetTelemetry();
    document.WriteImage().Edit([&](std::span<std::uint8_t> image) {
        std::uint8_t* area = CTelemetry2T<Dev_WFT>::GetW5Area(image);
        std::memset(area, 0, w5_layout::kAreaSize);
        std::memcpy(area, data, std::min(size, w5_layout::kAreaSize));
    });

    if (!telemetry.LoadFromImage())
        return 0;
    const int loaded = telemetry.GetChannelCount();
    telemetry.SaveToImage();
    KVR_FUZZ_REQUIRE(telemetry.LoadFromImage());
    // Packets past the table's room are dropped on writing; nothing is added.
    KVR_FUZZ_REQUIRE(telemetry.GetChannelCount() <= loaded);
    return 0;
}

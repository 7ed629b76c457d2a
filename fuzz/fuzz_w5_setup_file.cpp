// W5 setup files read from outside bytes into a setup that already holds
// channels. A refused file leaves the setup exactly as it was; an accepted
// one holds at most 300 channels in groups 0 to 12, each at a rate the image
// takes, and writes a file that reads back to the same channels.
#include "channels/references/cfg_chan_desc_list.h"
#include "config/document/device_config_t.h"
#include "config/telemetry/telemetry2_t.h"
#include "device/kvr/dev_wft.h"
#include "fuzz/fuzz_quiet_filers.h"
#include "fuzz/fuzz_support.h"
#include "telemetry/w5_setup_file.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Row = std::tuple<int, int, int, int>;

std::vector<Row> Rows(const CTelemetry2& telemetry)
{
    std::vector<Row> rows;
    for (int group = 0; group < CTelemetry2::kGroupCount; ++group) {
        const CTelemetry2::CGroup& channels = telemetry.GetGroup(group);
        for (int i = 0; i < channels.GetChannelCount(); ++i) {
            const CTelemetry2::CChannel* c = channels.GetChannel(i);
            rows.emplace_back(c->GetChannelId(), c->GetRateIndex(), group, c->GetFilter());
        }
    }
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvrfuzz::QuietChannelFilers();
    static CDeviceConfigT<Dev_WFT> document;
    // The reads look each channel up in the configuration's references,
    // which no read changes: one index serves every input.
    static CCfgChanDescList* const references = document.GetChanDescList();
    static const CCfgChanDescList::CLookupBatch lookups(references);
    KVR_FUZZ_REQUIRE(document.GetChanDescList() == references);
    CTelemetry2& telemetry = *document.GetTelemetry();
    telemetry.ClearGroups();
    telemetry.CreateChannel(300, 2, 3)->SetFilter(16);
    telemetry.CreateChannel(110, 0, 0);
    const std::vector<Row> before = Rows(telemetry);

    std::istringstream in = kvrfuzz::BinaryInput(kvrfuzz::Text(data, size));
    if (kvrfuzz::Refuses([&] { ReadW5SetupFile(telemetry, in); })) {
        KVR_FUZZ_REQUIRE(Rows(telemetry) == before);
        return 0;
    }
    const std::vector<Row> read = Rows(telemetry);
    KVR_FUZZ_REQUIRE(read.size() <= 300);
    for (const Row& row : read)
        KVR_FUZZ_REQUIRE(CTelemetry2::IsImageRateIndex(std::get<1>(row)));

    std::ostringstream out(std::ios::out | std::ios::binary);
    WriteW5SetupFile(telemetry, out);
    std::istringstream again = kvrfuzz::BinaryInput(out.str());
    ReadW5SetupFile(telemetry, again);
    KVR_FUZZ_REQUIRE(Rows(telemetry) == read);
    return 0;
}

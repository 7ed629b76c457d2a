// Telemetry warning files read from outside bytes. A refused file raises a
// file error; an accepted one gives no more warnings than its bytes hold,
// each within six comparisons and 200 message characters, and writes a file
// that reads back to the same warnings.
#include "fuzz/fuzz_quiet_filers.h"
#include "fuzz/fuzz_support.h"
#include "telemetry/telemetry_warning_list.h"

#include <cstdint>
#include <cstring>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvrfuzz::QuietChannelFilers();
    CTelemetryWarningList list;
    std::istringstream in = kvrfuzz::BinaryInput(kvrfuzz::Text(data, size));
    const bool refused = kvrfuzz::Refuses([&] { list.ReadStream(in, "fuzz", false); });
    // Version 21 records read before a failure stay; each took 390 bytes.
    KVR_FUZZ_REQUIRE(static_cast<std::size_t>(list.GetCount()) <= (size < 256 ? 0 : (size - 256) / 80));
    if (refused)
        return 0;
    for (int i = 0; i < list.GetCount(); ++i) {
        const CTelemetryWarning& warning = list.GetWarning(i);
        KVR_FUZZ_REQUIRE(warning.Count >= 0 && warning.Count <= CTelemetryWarning::kMaxConditions);
        KVR_FUZZ_REQUIRE(warning.Message.size() <= CTelemetryWarning::kMaxMessageLength || list.Upgraded);
    }

    std::ostringstream out(std::ios::out | std::ios::binary);
    list.WriteStream(out);
    KVR_FUZZ_REQUIRE(out.str().size() == 256 + 390 * static_cast<std::size_t>(list.GetCount()));
    CTelemetryWarningList again;
    std::istringstream reread = kvrfuzz::BinaryInput(out.str());
    again.ReadStream(reread, "fuzz", false);
    KVR_FUZZ_REQUIRE(again.GetCount() == list.GetCount());
    for (int i = 0; i < list.GetCount(); ++i) {
        const CTelemetryWarning& a = list.GetWarning(i);
        const CTelemetryWarning& b = again.GetWarning(i);
        KVR_FUZZ_REQUIRE(a.Enabled == b.Enabled && a.Count == b.Count);
        KVR_FUZZ_REQUIRE(std::memcmp(a.Conditions, b.Conditions, sizeof a.Conditions) == 0);
        KVR_FUZZ_REQUIRE(b.Message == a.Message.substr(0, CTelemetryWarning::kMaxMessageLength));
    }
    return 0;
}

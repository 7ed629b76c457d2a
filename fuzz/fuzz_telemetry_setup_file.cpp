// First-generation telemetry setup files read from outside bytes. A refused
// file raises a file error; an accepted one gives no more ids than its bytes
// hold, all with X words 0, and writes a file that reads back to them.
#include "fuzz/fuzz_support.h"
#include "telemetry/telemetry_setup_file.h"

#include <cstdint>
#include <sstream>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<CHANX> list;
    std::istringstream in = kvrfuzz::BinaryInput(kvrfuzz::Text(data, size));
    if (kvrfuzz::Refuses([&] { ReadTelemetrySetupFile(list, in); }))
        return 0;
    KVR_FUZZ_REQUIRE(size >= 272 && list.size() <= (size - 272) / 2);
    for (const CHANX& entry : list)
        KVR_FUZZ_REQUIRE(entry.X == 0);

    std::ostringstream out(std::ios::out | std::ios::binary);
    WriteTelemetrySetupFile(list, out);
    KVR_FUZZ_REQUIRE(out.str().size() == 272 + 2 * list.size());
    std::vector<CHANX> again;
    std::istringstream reread = kvrfuzz::BinaryInput(out.str());
    ReadTelemetrySetupFile(again, reread);
    KVR_FUZZ_REQUIRE(again == list);
    return 0;
}

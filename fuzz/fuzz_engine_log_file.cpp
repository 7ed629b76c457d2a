// Engine log files (EL1) read from outside bytes. A refused file is refused
// with a file error; whatever was read gives no more pairs than the bytes
// hold, and writes as a file that reads back the same.
#include "fuzz/fuzz_support.h"
#include "setup/enginelog/engine_log_file.h"

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes = kvrfuzz::Text(data, size);
    std::istringstream in = kvrfuzz::BinaryInput(bytes);
    EngineLogPairs pairs;
    const bool refused = kvrfuzz::Refuses([&] { ReadEngineLogFile(pairs, in); });
    KVR_FUZZ_REQUIRE(pairs.empty() || 256 + 1022 * pairs.size() <= bytes.size());
    if (refused)
        return 0;

    std::ostringstream out(std::ios::out | std::ios::binary);
    WriteEngineLogFile(pairs, out);
    KVR_FUZZ_REQUIRE(out.str().size() == 256 + 1022 * pairs.size());
    std::istringstream again = kvrfuzz::BinaryInput(out.str());
    EngineLogPairs reread;
    KVR_FUZZ_REQUIRE(kvrfuzz::Reads([&] { ReadEngineLogFile(reread, again); }));
    KVR_FUZZ_REQUIRE(reread.size() == pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i)
        KVR_FUZZ_REQUIRE(std::memcmp(&reread[i].first, &pairs[i].first, sizeof(ENGINE_LOGS)) == 0
                         && std::memcmp(&reread[i].second, &pairs[i].second, sizeof(ENGINE_LOG_DATA)) == 0);
    return 0;
}

// Logging setup files (LN1) read from outside bytes. A refused file is
// refused with a file error and appends nothing; an accepted one gives no
// more channels than its bytes hold, only rate codes the table has rows for,
// and writes as a file that reads back the same.
#include "fuzz/fuzz_support.h"
#include "logging/logging_setup_file.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes = kvrfuzz::Text(data, size);
    std::istringstream in = kvrfuzz::BinaryInput(bytes);
    std::vector<LoggedChannel> channels;
    if (kvrfuzz::Refuses([&] { ReadLoggingSetupFile(channels, in, nullptr); })) {
        KVR_FUZZ_REQUIRE(channels.empty());
        return 0;
    }
    KVR_FUZZ_REQUIRE(272 + 4 * channels.size() <= bytes.size());
    for (const LoggedChannel& channel : channels)
        KVR_FUZZ_REQUIRE(channel.rateCode >= 0 && channel.rateCode < kLogRateCount);

    std::ostringstream out(std::ios::out | std::ios::binary);
    WriteLoggingSetupFile(channels, out);
    std::istringstream again = kvrfuzz::BinaryInput(out.str());
    std::vector<LoggedChannel> reread;
    KVR_FUZZ_REQUIRE(kvrfuzz::Reads([&] { ReadLoggingSetupFile(reread, again, nullptr); }));
    KVR_FUZZ_REQUIRE(reread.size() == channels.size());
    for (std::size_t i = 0; i < channels.size(); ++i)
        KVR_FUZZ_REQUIRE(reread[i].channelId == channels[i].channelId && reread[i].rateCode == channels[i].rateCode &&
                         reread[i].filtered == channels[i].filtered);
    return 0;
}

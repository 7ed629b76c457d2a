// A CAN database file as the comms setup imports it. Reading never throws;
// a refused file names its line and leaves nothing read; a file that reads
// is written back by the DBC writer and reads again to the same messages
// and signals.
#include "comms/dbc_reader.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <string>

namespace {

std::string Differences(const DbcDatabase& first, const DbcDatabase& second)
{
    if (first.Messages.size() != second.Messages.size())
        return std::to_string(first.Messages.size()) + " messages became " + std::to_string(second.Messages.size());
    for (std::size_t m = 0; m < first.Messages.size(); ++m) {
        const DbcMessage& a = first.Messages[m];
        const DbcMessage& b = second.Messages[m];
        if (a.Id != b.Id || a.Length != b.Length || a.Signals.size() != b.Signals.size())
            return "message " + std::to_string(a.Id);
        for (std::size_t s = 0; s < a.Signals.size(); ++s) {
            const DbcSignal& x = a.Signals[s];
            const DbcSignal& y = b.Signals[s];
            if (x.Name != y.Name || x.StartBit != y.StartBit || x.Length != y.Length || x.ByteOrder != y.ByteOrder
                || x.Signed != y.Signed)
                return "signal " + x.Name + " of message " + std::to_string(a.Id);
        }
    }
    return std::string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const DbcReading reading = ReadDbcText(kvrfuzz::Text(data, size));
    if (!reading.Parsed()) {
        KVR_FUZZ_REQUIRE(reading.Error.rfind("Line ", 0) == 0);
        KVR_FUZZ_REQUIRE(reading.Database.Messages.empty());
        return 0;
    }
    std::string written;
    WriteDbcFile(written, &reading.Database);
    const DbcReading again = ReadDbcText(written);
    KVR_FUZZ_REQUIRE(again.Parsed());
    KVR_FUZZ_REQUIRE_NONE(Differences(reading.Database, again.Database));
    return 0;
}

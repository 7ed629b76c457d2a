// A stored connection text as the connection list reads it from the
// settings store. Parsing never fails; a text that gives a record writes
// back to a text that gives the same record.
#include "comms/connection_manager.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <string>

namespace {

std::string Differences(const CDeviceConnectionInfo& first, const CDeviceConnectionInfo& second)
{
    if (first.GetName() != second.GetName())
        return "name '" + first.GetName() + "' became '" + second.GetName() + "'";
    if (first.GetType() != second.GetType())
        return "type";
    if (first.GetDescription() != second.GetDescription())
        return "description '" + first.GetDescription() + "' became '" + second.GetDescription() + "'";
    return std::string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto record = ConnectionFromText(kvrfuzz::Text(data, size));
    if (!record)
        return 0;
    KVR_FUZZ_REQUIRE(!record->GetName().empty());
    const auto again = ConnectionFromText(ConnectionToText(*record));
    KVR_FUZZ_REQUIRE(again != nullptr);
    KVR_FUZZ_REQUIRE_NONE(Differences(*record, *again));
    return 0;
}

// The zero-sensor groups of a configuration file read from outside text. A
// refused text leaves the groups held as they were; an accepted one, written
// again, reads back to equal groups and writes to the same text. The text
// keeps six significant digits of a real value, so those compare as written.
#include "config/document/zero_sensors.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <locale>
#include <memory>
#include <sstream>
#include <string>

namespace {

// The groups the reader starts from; a refusal must leave them alone.
CZeroSensorPersistenceMgr Held()
{
    CZeroSensorPersistenceMgr groups;
    auto group = std::make_unique<CZeroSensorInfoGroup>("kept");
    group->GetInfos().emplace_back(7, 1u, 0.25);
    groups.GetGroups().push_back(std::move(group));
    return groups;
}

std::string Write(const CZeroSensorPersistenceMgr& groups)
{
    std::ostringstream out(std::ios::out | std::ios::binary);
    WriteZeroSensorGroupList(out, groups);
    return out.str();
}

// The groups with every real value as six significant digits give it back.
CZeroSensorPersistenceMgr AsWritten(const CZeroSensorPersistenceMgr& groups)
{
    CZeroSensorPersistenceMgr written = groups;
    for (auto& group : written.GetGroups()) {
        for (CZeroSensorInfo& info : group->GetInfos()) {
            std::stringstream text;
            text.imbue(std::locale::classic());
            text << info.GetZeroValue();
            double value = 0;
            text >> value;
            info = CZeroSensorInfo(info.GetChannelId(), info.GetMethod(), value);
        }
    }
    return written;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CZeroSensorPersistenceMgr before = Held();
    CZeroSensorPersistenceMgr groups = Held();
    std::istringstream in = kvrfuzz::BinaryInput(kvrfuzz::Text(data, size));
    // The reader answers with false; an exception escaping it is a finding.
    if (!ReadZeroSensorGroupList(in, groups)) {
        KVR_FUZZ_REQUIRE(groups == before);
        return 0;
    }

    const std::string written = Write(groups);
    CZeroSensorPersistenceMgr again;
    std::istringstream back = kvrfuzz::BinaryInput(written);
    KVR_FUZZ_REQUIRE(ReadZeroSensorGroupList(back, again));
    KVR_FUZZ_REQUIRE(again == AsWritten(groups));
    KVR_FUZZ_REQUIRE(Write(again) == written);
    return 0;
}

// Calibration table files read from outside bytes, of either version. A
// refused input is refused with a file or conversion error; an accepted one
// writes as a version-2 file that reads back to the same table.
#include "calibration/cal_table_file.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

namespace {

bool SamePoint(const CalPoint& a, const CalPoint& b)
{
    // Bit for bit, so that NaN points compare too.
    return std::memcmp(&a.first, &b.first, sizeof a.first) == 0
        && std::memcmp(&a.second, &b.second, sizeof a.second) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes = kvrfuzz::Text(data, size);
    std::istringstream in = kvrfuzz::BinaryInput(bytes);
    CKvrCalTable table;
    if (kvrfuzz::Refuses([&] { ReadCalTableFile(in, table); }))
        return 0;
    KVR_FUZZ_REQUIRE(table.Points.size() <= 32767);
    std::ostringstream out(std::ios::out | std::ios::binary);
    // A data type without base units cannot be written; that is no reading fault.
    if (kvrfuzz::Refuses([&] { table.Write(out); }))
        return 0;
    std::istringstream again = kvrfuzz::BinaryInput(out.str());
    CKvrCalTable reread;
    KVR_FUZZ_REQUIRE(kvrfuzz::Reads([&] { reread.Read(again); }));
    KVR_FUZZ_REQUIRE(reread.MeasurementMethod == static_cast<std::int16_t>(table.MeasurementMethod));
    KVR_FUZZ_REQUIRE(reread.InputUnits == table.InputUnits && reread.OutputUnits == table.OutputUnits);
    KVR_FUZZ_REQUIRE(reread.HasGain == table.HasGain);
    KVR_FUZZ_REQUIRE(reread.Points.size() == table.Points.size());
    for (std::size_t i = 0; i < table.Points.size(); ++i)
        KVR_FUZZ_REQUIRE(SamePoint(reread.Points[i], table.Points[i]));
    return 0;
}

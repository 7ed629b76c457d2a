// Reference lap files read from outside bytes. The filer reads by file name,
// so each input goes through a scratch file. An accepted file answers every
// lookup and gives a logger table within its limits.
#include "fuzz/fuzz_support.h"
#include "setup/reflap/reference_lap_filer.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The process id in the name keeps fuzzers running side by side from overwriting each other's
// input. The file goes when the static object is destroyed at exit.
struct ScratchFile {
    std::string Path = (std::filesystem::temp_directory_path() /
                        ("fuzz_reference_lap_" + std::to_string(::getpid()) + ".td1")).string();
    ~ScratchFile() { std::filesystem::remove(Path); }
};

// The count is checked before it bounds the loops. Distances must rise strictly, so 0, 5, 5 fails
// at the third point, while times need only be non-negative. Entries past the count must be zero.
bool TableHolds(const DISTANCE_TIME_DATA& table)
{
    const int count = table.num_distance_time;
    if (count < 0 || count > reference_lap::kMaxPoints || table.lap_time < 0)
        return false;
    for (int i = 0; i < count; ++i) {
        if (table.dist[i] < 0 || table.time[i] < 0 || (i > 0 && table.dist[i] <= table.dist[i - 1]))
            return false;
    }
    for (int i = count; i < reference_lap::kMaxPoints; ++i) {
        if (table.dist[i] != 0 || table.time[i] != 0)
            return false;
    }
    return table.PC_lap_name[reference_lap::kLapNameSize - 1] == '\0';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const ScratchFile scratch;
    {
        // The inner block closes the stream, so the bytes are flushed before the filer opens the
        // path. Truncating drops the tail of a longer earlier input.
        std::ofstream out(scratch.Path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ReferenceLapFiler filer;
    if (kvrfuzz::Refuses([&] { filer.Read(scratch.Path); })) {
        KVR_FUZZ_REQUIRE(!filer.IsValid());
        return 0;
    }
    KVR_FUZZ_REQUIRE(filer.IsValid());
    const REFLAP_HEADER& header = filer.GetLapInfo();
    KVR_FUZZ_REQUIRE(filer.GetDistances().size() == static_cast<std::size_t>(header.num_samples));
    // The values reach both ends of the 32-bit range and the largest signed value; the lookups
    // need only return.
    for (const std::uint32_t at : {0u, 1u, 1000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        (void)filer.TimeAtDistance(at);
        (void)filer.ValueAt(at);
    }
    (void)LapInfoText(filer.GetLapInfo().comments);
    for (const std::int16_t id : {std::int16_t {0}, std::int16_t {1}, std::int16_t {-1}}) {
        try {
            KVR_FUZZ_REQUIRE(filer.FindChannel(id).size() == static_cast<std::size_t>(header.num_samples));
        } catch (const ERefChannelNotFound&) {
        } catch (const EFileFormat&) {
        }
    }
    DISTANCE_TIME_DATA table;
    // A non-zero fill exposes any entry or final name byte that BuildDeviceTable leaves unwritten.
    std::memset(&table, 0xA5, sizeof table);
    filer.BuildDeviceTable(table);
    KVR_FUZZ_REQUIRE(TableHolds(table));
    return 0;
}

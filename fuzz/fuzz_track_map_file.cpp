// Track map files read from outside bytes. The reader opens by file name, so
// each input goes through a scratch file. An accepted file holds only what
// its bytes can back: every count within its blocks, every section end on
// the outline, every name within its 15 bytes.
#include "fuzz/fuzz_support.h"
#include "telemetry/gauges/track_map_file.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct ScratchFile {
    std::string Path = (std::filesystem::temp_directory_path() /
                        ("fuzz_track_map_" + std::to_string(::getpid()) + ".mp1")).string();
    ~ScratchFile() { std::filesystem::remove(Path); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const ScratchFile scratch;
    {
        std::ofstream out(scratch.Path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    TrackMapFiler map;
    if (kvrfuzz::Refuses([&] { map.Read(scratch.Path); })) {
        KVR_FUZZ_REQUIRE(!map.Loaded);
        return 0;
    }
    KVR_FUZZ_REQUIRE(map.Loaded);
    const std::int32_t points = map.PointCount();
    KVR_FUZZ_REQUIRE(points >= 0 && static_cast<std::size_t>(points) <= size / 4);
    KVR_FUZZ_REQUIRE(map.Lengths.size() == static_cast<std::size_t>(points));
    KVR_FUZZ_REQUIRE(map.Headings.size() == static_cast<std::size_t>(points) + 1);
    const int slotCount = map.SectionSlots();
    KVR_FUZZ_REQUIRE(slotCount == 100 || slotCount == 200);
    KVR_FUZZ_REQUIRE(map.SectionCount >= 0 && map.SectionCount <= slotCount);
    KVR_FUZZ_REQUIRE(map.SectionNames.size() == static_cast<std::size_t>(map.SectionCount));
    for (int k = 0; k < map.SectionCount; ++k) {
        KVR_FUZZ_REQUIRE(map.SectionEndPoints[k] >= 0 && map.SectionEndPoints[k] <= points);
        KVR_FUZZ_REQUIRE(map.SectionNames[k].size() <= TrackMapFiler::kSectionNameSize);
        KVR_FUZZ_REQUIRE(map.SectionDistances[k] != 0);
    }
    KVR_FUZZ_REQUIRE(map.TrackName().size() <= 20);
    return 0;
}

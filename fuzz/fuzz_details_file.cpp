// Details files read from outside bytes: a file of one block loads whatever
// it holds, anything else is refused with the record as it was. Every text
// field reads within its width, every GPS slot shows in each notation, the
// decimal-degrees text of a slot reads back to its value, and a loaded block
// saves and loads again byte for byte.
#include "details/details_file.h"
#include "details/gps_data_types.h"
#include "fuzz/fuzz_support.h"
#include "platform/registry.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// A private home, settings and scratch files, so that no run touches the
// user's own.
struct Sandbox {
    Sandbox()
    {
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string folder = (base / "kvr-fuzz-details-XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr)
            kvrfuzz::Fail("cannot make the private folder", __FILE__, __LINE__);
        Root = folder;
        std::filesystem::create_directories(Root / "home");
        setenv("HOME", (Root / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (Root / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (Root / "data").c_str(), 1);
        Hives = std::make_unique<CScopedRegistryHives>(RegistryHivePaths{
            QString::fromStdString((Root / "user.db").string()), QString::fromStdString((Root / "machine.db").string())});
        Input = (Root / "input.VN1").string();
        Again = (Root / "again.VN1").string();
    }
    ~Sandbox() { std::filesystem::remove_all(Root); }

    std::filesystem::path Root;
    std::unique_ptr<CScopedRegistryHives> Hives;
    std::string Input;
    std::string Again;
};

template <std::size_t N>
void ReadText(const char (&field)[N])
{
    KVR_FUZZ_REQUIRE(ReadDetailsText(field).size() <= N);
}

void ShowPoint(const VENUE_GPS_POINT& point)
{
    const CGpsDecimalDegreesView decimal;
    for (std::int16_t notation = 0; notation <= 3; ++notation) {
        const std::string latitude = LatitudeText(notation, point.Latitude);
        const std::string longitude = LongitudeText(notation, point.Longitude);
        KVR_FUZZ_REQUIRE((notation == 3) == latitude.empty());
        KVR_FUZZ_REQUIRE((notation == 3) == longitude.empty());
    }
    KVR_FUZZ_REQUIRE(decimal.ParseValue(decimal.FormatLatitude(point.Latitude), false) == point.Latitude);
    KVR_FUZZ_REQUIRE(decimal.ParseValue(decimal.FormatLongitude(point.Longitude), true) == point.Longitude);
}

template <class Record>
void LoadAndSave(Sandbox& sandbox, Record& record, const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<std::uint8_t[]> before(new std::uint8_t[kDetailsBlockBytes]);
    std::memcpy(before.get(), record.Data.get(), kDetailsBlockBytes);
    const bool loaded = record.Load(sandbox.Input);
    KVR_FUZZ_REQUIRE(record.GetFileName() == sandbox.Input);
    KVR_FUZZ_REQUIRE(loaded == (size == kDetailsBlockBytes));
    if (!loaded) {
        KVR_FUZZ_REQUIRE(std::memcmp(before.get(), record.Data.get(), kDetailsBlockBytes) == 0);
        return;
    }
    KVR_FUZZ_REQUIRE(std::memcmp(data, record.Data.get(), kDetailsBlockBytes) == 0);
    (void)record.GetDisplayName();
    record.SetFileName(sandbox.Again);
    KVR_FUZZ_REQUIRE(record.Save());
    Record again;
    KVR_FUZZ_REQUIRE(again.Load(sandbox.Again));
    KVR_FUZZ_REQUIRE(std::memcmp(again.Data.get(), data, kDetailsBlockBytes) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Sandbox sandbox;
    {
        std::ofstream out(sandbox.Input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    static CVenue venue;
    static CVehicle vehicle;
    LoadAndSave(sandbox, venue, data, size);
    LoadAndSave(sandbox, vehicle, data, size);

    const VENUE_DETAILS& v = *venue.Data;
    ReadText(v.VenueName);
    ReadText(v.LoggingDirectory);
    ReadText(v.VenueComments);
    for (const VENUE_GPS_POINT& point : v.GpsPoints)
        ShowPoint(point);
    (void)LatitudeText(v.GpsNotation, v.GpsPoints[0].Latitude);

    const VEHICLE_DETAILS& h = *vehicle.Data;
    ReadText(h.Description);
    ReadText(h.VIN);
    ReadText(h.EngineID);
    ReadText(h.VehicleType);
    ReadText(h.VehicleComments);
    ReadText(h.Driver);
    ReadText(h.Number);
    for (const auto& driver : h.RecentDrivers)
        ReadText(driver);

    // Events share the reader; their texts are read through the same block.
    const auto* e = reinterpret_cast<const EVENT_DETAILS*>(venue.Data.get());
    ReadText(e->EventName);
    ReadText(e->CreationDate);
    ReadText(e->Session);
    ReadText(e->ShortComment);
    ReadText(e->LongComment);
    return 0;
}

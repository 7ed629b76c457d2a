#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// The three 4,096-byte record blocks, as their files hold them and as the
// rest of the program reads their fields: little-endian, packed, texts
// NUL-terminated 8-bit (Windows-1252) inside fixed widths.

static_assert(std::endian::native == std::endian::little, "the record blocks are read in place as little-endian");

inline constexpr std::size_t kDetailsBlockBytes = 4096;
inline constexpr int kVenueGpsPointCount = 6;
inline constexpr int kRecentDriverCount = 5;
inline constexpr int kGearCount = 10;

#pragma pack(push, 1)

struct EVENT_DETAILS {
    char EventName[64];
    char CreationDate[32];
    char Session[64];
    char ShortComment[64];
    char LongComment[2048];
    std::uint8_t Reserved[1824];
};

struct VENUE_GPS_POINT {
    std::int32_t Longitude;
    std::int32_t Latitude;
};

struct VENUE_DETAILS {
    char VenueName[64];
    char LoggingDirectory[260];
    std::uint16_t BestLapHundredths;
    std::uint16_t BestLapSeconds;
    std::int16_t VenueType;
    std::uint32_t VenueLength;
    std::int16_t VenueLengthUnits;
    char VenueComments[2048];
    std::int16_t LapsPerTank;
    VENUE_GPS_POINT GpsPoints[kVenueGpsPointCount];
    std::int16_t GpsNotation;
    std::uint8_t Reserved[1660];
};

struct VEHICLE_DETAILS {
    char Description[64];
    char VIN[16];
    char EngineID[64];
    std::uint32_t DashSerialNumber;
    std::uint16_t GearRatioFirst[kGearCount];
    std::uint16_t GearRatioSecond[kGearCount];
    std::uint16_t DiffRatioFirst;
    std::uint16_t DiffRatioSecond;
    char VehicleType[32];
    std::int16_t DriveType;
    std::int16_t Weight;
    std::int16_t WeightUnits;
    std::int16_t TankSize;
    std::int16_t TankSizeUnits;
    std::uint8_t Reserved1[2];
    char VehicleComments[2048];
    char Driver[64];
    std::int16_t Track;
    std::int16_t TrackUnits;
    std::int16_t Wheelbase;
    std::int16_t WheelbaseUnits;
    std::uint32_t ECUSerialNumber;
    std::uint8_t Reserved2[16];
    char RecentDrivers[kRecentDriverCount][64];
    char Number[6];
    std::uint8_t Reserved3[1394];
};

#pragma pack(pop)

static_assert(sizeof(EVENT_DETAILS) == kDetailsBlockBytes);
static_assert(offsetof(EVENT_DETAILS, EventName) == 0);
static_assert(offsetof(EVENT_DETAILS, CreationDate) == 64);
static_assert(offsetof(EVENT_DETAILS, Session) == 96);
static_assert(offsetof(EVENT_DETAILS, ShortComment) == 160);
static_assert(offsetof(EVENT_DETAILS, LongComment) == 224);
static_assert(offsetof(EVENT_DETAILS, Reserved) == 2272);

static_assert(sizeof(VENUE_GPS_POINT) == 8);
static_assert(offsetof(VENUE_GPS_POINT, Longitude) == 0);
static_assert(offsetof(VENUE_GPS_POINT, Latitude) == 4);

static_assert(sizeof(VENUE_DETAILS) == kDetailsBlockBytes);
static_assert(offsetof(VENUE_DETAILS, VenueName) == 0);
static_assert(offsetof(VENUE_DETAILS, LoggingDirectory) == 64);
static_assert(offsetof(VENUE_DETAILS, BestLapHundredths) == 324);
static_assert(offsetof(VENUE_DETAILS, BestLapSeconds) == 326);
static_assert(offsetof(VENUE_DETAILS, VenueType) == 328);
static_assert(offsetof(VENUE_DETAILS, VenueLength) == 330);
static_assert(offsetof(VENUE_DETAILS, VenueLengthUnits) == 334);
static_assert(offsetof(VENUE_DETAILS, VenueComments) == 336);
static_assert(offsetof(VENUE_DETAILS, LapsPerTank) == 2384);
static_assert(offsetof(VENUE_DETAILS, GpsPoints) == 2386);
static_assert(offsetof(VENUE_DETAILS, GpsNotation) == 2434);
static_assert(offsetof(VENUE_DETAILS, Reserved) == 2436);

static_assert(sizeof(VEHICLE_DETAILS) == kDetailsBlockBytes);
static_assert(offsetof(VEHICLE_DETAILS, Description) == 0);
static_assert(offsetof(VEHICLE_DETAILS, VIN) == 64);
static_assert(offsetof(VEHICLE_DETAILS, EngineID) == 80);
static_assert(offsetof(VEHICLE_DETAILS, DashSerialNumber) == 144);
static_assert(offsetof(VEHICLE_DETAILS, GearRatioFirst) == 148);
static_assert(offsetof(VEHICLE_DETAILS, GearRatioSecond) == 168);
static_assert(offsetof(VEHICLE_DETAILS, DiffRatioFirst) == 188);
static_assert(offsetof(VEHICLE_DETAILS, DiffRatioSecond) == 190);
static_assert(offsetof(VEHICLE_DETAILS, VehicleType) == 192);
static_assert(offsetof(VEHICLE_DETAILS, DriveType) == 224);
static_assert(offsetof(VEHICLE_DETAILS, Weight) == 226);
static_assert(offsetof(VEHICLE_DETAILS, WeightUnits) == 228);
static_assert(offsetof(VEHICLE_DETAILS, TankSize) == 230);
static_assert(offsetof(VEHICLE_DETAILS, TankSizeUnits) == 232);
static_assert(offsetof(VEHICLE_DETAILS, Reserved1) == 234);
static_assert(offsetof(VEHICLE_DETAILS, VehicleComments) == 236);
static_assert(offsetof(VEHICLE_DETAILS, Driver) == 2284);
static_assert(offsetof(VEHICLE_DETAILS, Track) == 2348);
static_assert(offsetof(VEHICLE_DETAILS, TrackUnits) == 2350);
static_assert(offsetof(VEHICLE_DETAILS, Wheelbase) == 2352);
static_assert(offsetof(VEHICLE_DETAILS, WheelbaseUnits) == 2354);
static_assert(offsetof(VEHICLE_DETAILS, ECUSerialNumber) == 2356);
static_assert(offsetof(VEHICLE_DETAILS, Reserved2) == 2360);
static_assert(offsetof(VEHICLE_DETAILS, RecentDrivers) == 2376);
static_assert(offsetof(VEHICLE_DETAILS, Number) == 2696);
static_assert(offsetof(VEHICLE_DETAILS, Reserved3) == 2702);

// A text field's contents: up to its first NUL, or its whole width when a
// loaded file left it without one.
template <std::size_t N>
std::string ReadDetailsText(const char (&field)[N])
{
    std::size_t length = 0;
    while (length < N && field[length] != '\0')
        ++length;
    return std::string(field, length);
}

// Clears the field and stores at most N - 1 characters of the text.
template <std::size_t N>
void WriteDetailsText(char (&field)[N], const std::string& text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size() < N ? text.size() : N - 1);
}

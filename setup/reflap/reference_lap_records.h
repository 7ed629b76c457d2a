#pragma once

#include <cstddef>
#include <cstdint>

// The records of a reference lap file and of the logger's reference lap
// table, byte for byte (little-endian, no padding).

#pragma pack(push, 1)

struct REFLAP_HEADER {
    std::int16_t version;
    std::int32_t header_size;
    std::int32_t num_samples;
    std::int32_t time_offset;
    std::uint8_t reserved_14[4];
    std::uint32_t lap_time; // 0.01 s
    std::int32_t distance_offset;
    std::uint8_t reserved_26[4];
    std::uint32_t lap_distance; // 0.1 m
    std::int32_t first_channel_offset;
    std::int16_t correction; // 0.1 %
    char date[32];
    char time_of_day[32];
    char driver[64];
    char vehicle[128];
    char venue[64];
    std::int16_t outing;
    char session[64];
    std::int16_t lap_number;
    char comments[1088];
    std::int16_t beacon_offset; // whole metres
    std::uint8_t reserved_1518[530];
};

struct REFLAP_CHANDESC {
    std::int32_t next_offset;
    std::int32_t size;
    std::int32_t data_offset;
    std::int16_t channel_id;
    std::uint8_t reserved_14[18];
};

namespace reference_lap {
inline constexpr int kMaxPoints = 5000;
inline constexpr int kLapNameSize = 100;
} // namespace reference_lap

struct DISTANCE_TIME_DATA {
    std::int16_t num_distance_time;
    std::uint8_t reserved_2[2];
    std::int32_t lap_time;
    std::int16_t dist[reference_lap::kMaxPoints];
    std::int32_t time[reference_lap::kMaxPoints];
    char PC_lap_name[reference_lap::kLapNameSize];
    std::int16_t beacon_offset;
    std::uint8_t reserved_30110[2];
};

#pragma pack(pop)

static_assert(sizeof(REFLAP_HEADER) == 2048);
static_assert(offsetof(REFLAP_HEADER, correction) == 38);
static_assert(offsetof(REFLAP_HEADER, vehicle) == 168);
static_assert(offsetof(REFLAP_HEADER, comments) == 428);
static_assert(offsetof(REFLAP_HEADER, beacon_offset) == 1516);
static_assert(sizeof(REFLAP_CHANDESC) == 32);
static_assert(sizeof(DISTANCE_TIME_DATA) == 30112);
static_assert(offsetof(DISTANCE_TIME_DATA, time) == 10008);
static_assert(offsetof(DISTANCE_TIME_DATA, PC_lap_name) == 30008);
static_assert(offsetof(DISTANCE_TIME_DATA, beacon_offset) == 30108);

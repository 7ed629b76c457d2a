#pragma once

#include <array>
#include <cstdint>

// One block of live readings handed to the zero sensors at each refresh.
struct LiveValueTable {
    enum Kind : std::int32_t {
        RawReadings = 0,   // 32-bit raw input readings, 57 per device
        ChannelValues = 1, // 16-bit channel values by live slot
    };
    const void* Values = nullptr;
    std::uint32_t Count = 0;
    std::int32_t Kind = RawReadings;
};

using LiveValueTables = std::array<LiveValueTable, 2>;

// The first table of the kind, or null.
inline const LiveValueTable* FindLiveValueTable(const LiveValueTables& tables, std::int32_t kind)
{
    for (const LiveValueTable& table : tables) {
        if (table.Kind == kind)
            return &table;
    }
    return nullptr;
}

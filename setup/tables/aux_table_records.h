#pragma once

#include "channels/chanx.h"
#include "config/tree/calc_item_sections.h"

#include <cstddef>
#include <cstdint>

class CDeviceConfig;

// The auxiliary table records exactly as the configuration image holds them:
// 16 3D tables, then 16 2D tables, then the two counts and bytes the program
// carries without reading. A table slot is in use when its output is set.
namespace aux_tables {

constexpr int kMaxPoints = 20;
constexpr int kRoom = static_cast<int>(calc_sections::kAuxTableRoom);
constexpr std::size_t kSectionBytes = 16584;

} // namespace aux_tables

#pragma pack(push, 1)
struct AUX_TABLE_AXIS {
    CHANX Input;
    std::int16_t Points[aux_tables::kMaxPoints];
    std::int16_t Count;
    std::int16_t Hysteresis;
    std::uint8_t Reserved[4];
};

struct AUX_TABLE_2D {
    CHANX Output;
    AUX_TABLE_AXIS Axis;
    std::int16_t Values[aux_tables::kMaxPoints];
    std::int16_t Extra1;
    std::uint32_t Extra2;
    std::uint8_t Reserved[4];
};

// The 20 values of one X point lie together: value (x, y) is Values[20 x + y].
struct AUX_TABLE_3D {
    CHANX Output;
    AUX_TABLE_AXIS XAxis;
    AUX_TABLE_AXIS YAxis;
    std::int16_t Values[aux_tables::kMaxPoints * aux_tables::kMaxPoints];
    std::int16_t Extra1;
    std::uint32_t Extra2;
    std::uint8_t Reserved[4];
};

struct AUX_TABLES {
    AUX_TABLE_3D Tables3D[aux_tables::kRoom];
    AUX_TABLE_2D Tables2D[aux_tables::kRoom];
    std::int16_t Count3D;
    std::int16_t Count2D;
    std::uint8_t Reserved[196];
};
#pragma pack(pop)

static_assert(sizeof(AUX_TABLE_AXIS) == 52);
static_assert(sizeof(AUX_TABLE_2D) == calc_sections::kTable2DBytes);
static_assert(offsetof(AUX_TABLE_2D, Values) == 56 && offsetof(AUX_TABLE_2D, Extra2) == 98);
static_assert(sizeof(AUX_TABLE_3D) == calc_sections::kTable3DBytes);
static_assert(offsetof(AUX_TABLE_3D, Values) == 108 && offsetof(AUX_TABLE_3D, Extra2) == 910);
static_assert(offsetof(AUX_TABLES, Tables2D) == calc_sections::kTables2DOffset);
static_assert(offsetof(AUX_TABLES, Count3D) == calc_sections::kAuxTablesBytes);
static_assert(sizeof(AUX_TABLES) == aux_tables::kSectionBytes);

namespace aux_tables {

// The configuration's section, or all zeros when it has none; Write puts a
// copy back only into a configuration that has the section.
AUX_TABLES Read(CDeviceConfig* config);
bool Write(CDeviceConfig* config, const AUX_TABLES& section);

} // namespace aux_tables

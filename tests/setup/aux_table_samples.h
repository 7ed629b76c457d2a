/*
 * Builds 2D and 3D tables with known, mostly non-zero contents, and works out what such a table
 * looks like after it has been saved to a file and read back. A test makes a table with Sample2D
 * or Sample3D and compares the one it reads with AsRead2D or AsRead3D of the original.
 */
#pragma once

#include "setup/tables/aux_table_records.h"

#include <cstring>

// Tables with every field set, shared by the file tests and the fuzz seeds
// (whose golden files are written from them).
namespace auxtabletest {

// The count must lie between 0 and kMaxPoints, as the loop fills that many entries. Entry 2, for
// example, has point -800 and value 5.
inline AUX_TABLE_2D Sample2D(int count = aux_tables::kMaxPoints)
{
    AUX_TABLE_2D table {};
    table.Output = {7000, 0x1111};
    table.Axis.Input = {5, 0x2222};
    for (int i = 0; i < count; ++i) {
        table.Axis.Points[i] = static_cast<std::int16_t>(-1000 + 100 * i);
        table.Values[i] = static_cast<std::int16_t>(3 * i * i - 7);
    }
    table.Axis.Count = static_cast<std::int16_t>(count);
    table.Axis.Hysteresis = 15;
    std::memset(table.Axis.Reserved, 0xA5, sizeof table.Axis.Reserved);
    table.Extra1 = 77;
    // Needs more than 16 bits on purpose: AsRead keeps 0x2345 of it.
    table.Extra2 = 0x12345;
    std::memset(table.Reserved, 0x5A, sizeof table.Reserved);
    return table;
}

inline AUX_TABLE_3D Sample3D(int columns = aux_tables::kMaxPoints, int rows = aux_tables::kMaxPoints)
{
    AUX_TABLE_3D table {};
    table.Output = {7100, 0x1111};
    table.XAxis.Input = {5, 0x2222};
    table.YAxis.Input = {6, 0x3333};
    for (int i = 0; i < columns; ++i)
        table.XAxis.Points[i] = static_cast<std::int16_t>(10 * i);
    for (int i = 0; i < rows; ++i)
        table.YAxis.Points[i] = static_cast<std::int16_t>(-500 + 50 * i);
    table.XAxis.Count = static_cast<std::int16_t>(columns);
    table.YAxis.Count = static_cast<std::int16_t>(rows);
    table.XAxis.Hysteresis = 3;
    table.YAxis.Hysteresis = -4;
    std::memset(table.XAxis.Reserved, 0xA5, sizeof table.XAxis.Reserved);
    std::memset(table.YAxis.Reserved, 0xA6, sizeof table.YAxis.Reserved);
    // Columns lie kMaxPoints apart even when fewer rows are filled. Column 2, row 3 is at
    // kMaxPoints * 2 + 3 and holds 203.
    for (int x = 0; x < columns; ++x)
        for (int y = 0; y < rows; ++y)
            table.Values[aux_tables::kMaxPoints * x + y] = static_cast<std::int16_t>(100 * x + y);
    table.Extra1 = -9;
    table.Extra2 = 0xABCD1234u;
    std::memset(table.Reserved, 0x5A, sizeof table.Reserved);
    return table;
}

// What reading the saved table gives: the X words and carried bytes are not
// in the file, and of Extra2 only its low half is.
template <class Table>
Table AsRead(Table table)
{
    table.Output.X = 0;
    table.Extra2 &= 0xFFFF;
    std::memset(table.Reserved, 0, sizeof table.Reserved);
    return table;
}

inline AUX_TABLE_AXIS AxisAsRead(AUX_TABLE_AXIS axis)
{
    axis.Input.X = 0;
    std::memset(axis.Reserved, 0, sizeof axis.Reserved);
    return axis;
}

inline AUX_TABLE_2D AsRead2D(const AUX_TABLE_2D& table)
{
    // AsRead leaves the axis alone, because the 2D and 3D records name their axes differently, so
    // the axis is replaced separately.
    AUX_TABLE_2D read = AsRead(table);
    read.Axis = AxisAsRead(table.Axis);
    return read;
}

inline AUX_TABLE_3D AsRead3D(const AUX_TABLE_3D& table)
{
    AUX_TABLE_3D read = AsRead(table);
    read.XAxis = AxisAsRead(table.XAxis);
    read.YAxis = AxisAsRead(table.YAxis);
    return read;
}

} // namespace auxtabletest

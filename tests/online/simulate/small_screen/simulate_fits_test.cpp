// The Simulate window on a 1366 x 768 screen (this executable's offscreen
// screen): its channel list shows the texts of its named columns whole.
#include "comms/memory_areas.h"
#include "telemetry/gauges/form_channel_grid.h"
#include "tests/online/simulate/simulate_test_support.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace simtest;

void PutLive(SimulateRig& rig, int slot, std::int16_t value)
{
    simlogger::Bytes& area = rig.Logger.Area(MemoryArea::LiveValues16);
    area[static_cast<std::size_t>(2 * slot)] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) >> 8);
    area[static_cast<std::size_t>(2 * slot + 1)] = static_cast<std::uint8_t>(value & 0xFF);
}

// The cells of a column whose text runs past it: drawn 2 pixels in, with a
// gap before the next column.
std::string CutCells(const TFormChannelGrid& grid, int logicalColumn)
{
    constexpr int kInsetAndGap = 2 + 3;
    const TStringGridOwnerDraw& cells = *grid.StringGrid1;
    const int column = grid.GridColumn(logicalColumn);
    const int width = cells.columnWidth(column);
    std::string cut;
    for (int row = 0; row < cells.rowCount(); ++row) {
        const QString text = cells.Cells(column, row);
        if (cells.fontMetrics().horizontalAdvance(text) + kInsetAndGap > width)
            cut += "\"" + text.toStdString() + "\" ";
    }
    return cut.empty() ? cut : cut + "in " + std::to_string(width) + " pixels";
}

TEST(SimulateOnTheSmallScreen, TheChannelListShowsItsDataTypesAndValuesWhole)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1366, 768));
    simlogger::SimLoggerOptions options = LoggerOptions();
    // Values that stay where they are put.
    options.liveRamp = false;
    SimulateRig rig(ConfigShape {}, options);
    // Beside the speeds, channels of the longest data type names.
    const struct {
        std::int16_t id;
        const char* name;
        std::int16_t dataType;
        int slot;
    } added[] = {
        {260, "Oil Pressure", 1, 30},
        {261, "Crank Acceleration", 10, 31},
        {262, "Air Fuel Ratio", 20, 32},
        {263, "Exhaust Temperature", 0, 33},
    };
    for (const auto& channel : added) {
        rig.Config.AddChannel(channel.id, channel.name, channel.dataType, 0);
        rig.Config.PutInSlot(channel.id, channel.slot);
    }
    auto window = rig.Open();
    TFormChannelGrid* grid = window->Pane().ChannelGrid();
    ASSERT_NE(grid, nullptr);
    rig.Tick(*window);
    ASSERT_EQ(GridRows(*window).size(), 4u + 1u + std::size(added));
    // The values at the ends of a slot's range, whose texts are the longest.
    for (const std::int16_t value : {std::int16_t(-32768), std::int16_t(32767)}) {
        SCOPED_TRACE(value);
        for (int slot = 0; slot < 40; ++slot)
            PutLive(rig, slot, value);
        rig.Tick(*window);
        for (const GridRow& row : GridRows(*window))
            ASSERT_FALSE(row.Value.isEmpty()) << row.Name.toStdString();
        EXPECT_EQ(CutCells(*grid, 2), "") << "Data Type";
        EXPECT_EQ(CutCells(*grid, 3), "") << "Value";
    }
}

} // namespace

// A CAN database of 16 messages with 8 byte-aligned signals each, read and
// imported into one compound comms template over a dictionary with spare
// user-defined channels. The figure is the time of one read and import;
// the goal is under a second.
#include "benchmarks/bench_goals.h"
#include "channels/dictionary/channel_list.h"
#include "channels/units/data_types.h"
#include "comms/dbc_reader.h"
#include "commssetup/can_database_import.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// In milliseconds, so main divides the reporter's nanoseconds by 1e6 before comparing.
constexpr double kGoalMs = 1000;

// Builds the database text in memory, so no file access enters the timing. With @0 the start bit
// is a signal's top bit, so 8 * s + 7 gives each signal one whole byte: s = 2 starts at bit 23 and
// fills byte 2.
std::string SixteenByEight()
{
    static const char* const kUnits[] = {"C", "kPa", "rpm", ""};
    std::string text = "VERSION \"\"\nBU_: Ecu\n";
    for (int m = 0; m < 16; ++m) {
        text += "BO_ " + std::to_string(0x300 + m) + " Block" + std::to_string(m) + ": 8 Ecu\n";
        for (int s = 0; s < 8; ++s)
            text += " SG_ Value" + std::to_string(m) + "_" + std::to_string(s) + " : " + std::to_string(8 * s + 7)
                    + "|8@0+ (0.5,0) [0|127.5] \"" + kUnits[s % 4] + "\" Logger\n";
    }
    text += "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 65535;\n";
    // These identifiers must match the BO_ lines above, 768 to 783 in decimal, for each cycle time
    // to reach its message.
    for (int m = 0; m < 16; ++m)
        text += "BA_ \"GenMsgCycleTime\" BO_ " + std::to_string(0x300 + m) + " 10;\n";
    return text;
}

// Gives each of the four types 64 channels, while the database has only 32 signals of each unit.
ChannelList SpareChannels()
{
    ChannelList list;
    // Runs on across the types, so the identifiers 1000 to 1255 are all distinct.
    std::int16_t id = 1000;
    for (const std::int32_t type : {dtTemperature, dtPressure, dtRotationalSpeed, dtUnitless}) {
        for (int n = 0; n < 64; ++n, ++id) {
            CHANNEL_LIST_ENTRY entry;
            entry.Id = id;
            SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, "User " + std::to_string(id));
            entry.DataType = static_cast<std::int16_t>(type);
            entry.Units = DisplayUnits::GetBaseUnits(type).GetUnits();
            entry.DecimalExponent = -1;
            entry.UserDefined = 1;
            list.AddChannel(entry);
        }
    }
    return list;
}

void BM_ImportSixteenByEight(benchmark::State& state)
{
    const std::string text = SixteenByEight();
    const ChannelList spare = SpareChannels();
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh copy and an empty setup start each iteration from the same state, whatever the
        // previous import changed.
        ChannelList channels(spare);
        CAN_COMMS_SETUP setup;
        state.ResumeTiming();
        const DbcReading reading = ReadDbcText(text);
        CanDatabaseImportRequest request;
        // The request keeps only a pointer, so the reading must outlive the import.
        request.Database = &reading.Database;
        for (std::size_t m = 0; m < reading.Database.Messages.size(); ++m)
            for (std::size_t s = 0; s < reading.Database.Messages[m].Signals.size(); ++s)
                request.Chosen.insert({m, s});
        const CanDatabaseImportResult result = ImportCanDatabase(request, setup, channels);
        // 16 x 8 = 128; a partial import would otherwise pass for a fast one.
        if (result.SignalsImported != 128 || !setup.IsCompound()) {
            state.SkipWithError("the 128 signals did not all go into one compound template");
            // SkipWithError does not leave the loop by itself.
            break;
        }
        benchmark::DoNotOptimize(setup);
    }
    benchgoals::SetItems(state, 1);
}

// The 16 must match the size main passes to NsPerItem.
BENCHMARK(BM_ImportSixteenByEight)->Arg(16)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    return benchgoals::Main(argc, argv, [](const benchgoals::GoalReporter& reporter) {
        benchgoals::PrintGoal("CAN database of 16 messages x 8 signals read and imported, ms",
                              reporter.NsPerItem("BM_ImportSixteenByEight", 16) / 1e6, kGoalMs);
    });
}

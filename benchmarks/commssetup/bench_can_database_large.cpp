// What follows the read of a 60 MB CAN database (the largest files are
// refused at 64 MB), every signal ticked: judging each signal against the
// free channels, which runs on the reading's own thread; then on the
// window's thread the chooser made and shown, the ticked signals taken,
// the import into a template and its report filled. The figures are the
// time of each part, goals 2 s for the judging (the read's own goal) and
// 1 s for the window's thread, and the memory the program holds at its
// peak over the read and all of these, with the file's bytes, as a
// multiple of the file, goal under 4 (the read alone takes about 3).
#include "app/dialogs/memo_message_box.h"
#include "benchmarks/bench_goals.h"
#include "channels/dictionary/channel_list.h"
#include "comms/dbc_reader.h"
#include "commssetup/can_database_import.h"
#include "commssetup/can_signal_fit.h"
#include "commssetup/windows/can_database_report.h"
#include "commssetup/windows/form_can_database_import.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

namespace {

constexpr std::size_t kBytes = 60u * 1024 * 1024;
constexpr double kJudgeGoalMs = 2000;
constexpr double kWindowGoalMs = 1000;
constexpr double kMemoryGoal = 4;

struct Environment {
    Environment()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app = std::make_unique<QApplication>(argc, argv);
    }
    int argc = 1;
    char name[16] = "bench";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
};

const std::string& LargeFile()
{
    static const std::string text = [] {
        static const char* const kUnits[] = {"C", "kPa", "rpm", "V", "", "km/h", "lambda", "%"};
        std::string made;
        made.reserve(kBytes + 4096);
        made += "VERSION \"\"\n\nBU_: Ecu Logger\n\n";
        for (int m = 0; made.size() < kBytes - 1024; ++m) {
            made += "BO_ " + std::to_string(0x80000000u + static_cast<unsigned>(m)) + " Message_" + std::to_string(m)
                    + ": 8 Ecu\n";
            for (int s = 0; s < 8; ++s)
                made += " SG_ Value_" + std::to_string(m) + "_" + std::to_string(s) + " : " + std::to_string(8 * s + 7)
                        + "|8@0+ (0.5,-40) [-40|87.5] \"" + kUnits[(m + s) % 8] + "\" Logger\n";
            made += "\n";
        }
        return made;
    }();
    return text;
}

// The master channel list a fresh installation ships: its spare
// user-defined channels are what the import takes.
const ChannelList& Spares()
{
    static const ChannelList list = [] {
        ChannelList channels;
        std::ifstream in(KVR_MASTER_CHANNEL_FILE, std::ios::in | std::ios::binary);
        if (!in.is_open()) {
            std::fprintf(stderr, "no master channel list at %s\n", KVR_MASTER_CHANNEL_FILE);
            std::exit(1);
        }
        channels.Read(in, ReadAllOverrides, nullptr);
        return channels;
    }();
    return list;
}

// What the window's thread does once the read and the judging are done.
int WindowThread(const DbcDatabase& database, const CanChannelPool& pool, CanDatabaseJudgement judgement,
                 const DbcReading& reading)
{
    TFormCanDatabaseImport chooser(nullptr, database, pool, std::move(judgement), QStringLiteral("large.dbc"));
    chooser.show();
    QCoreApplication::processEvents();
    CanDatabaseImportRequest request;
    request.Database = &database;
    request.Chosen = chooser.Chosen();
    request.ConfirmReplace = [](const std::string&, std::uint32_t) { return true; };
    chooser.hide();
    ChannelList channels(Spares());
    // The file's identifiers are extended: a template of those.
    CAN_COMMS_SETUP setup;
    setup.SetExtended(true);
    const CanDatabaseImportResult result = ImportCanDatabase(request, setup, channels);
    TFormMemoMessageBox box(nullptr);
    FillCanDatabaseReport(box, nullptr, QStringLiteral("Import"), QStringLiteral("Imported"),
                          CanDatabaseImportReport(reading, result));
    return result.SignalsImported;
}

void BM_JudgeSixtyMegabytes(benchmark::State& state)
{
    const DbcReading reading = ReadDbcText(LargeFile());
    const CanChannelPool pool(Spares(), nullptr, {});
    for (auto _ : state) {
        CanDatabaseJudgement judgement;
        if (!JudgeCanDatabase(reading.Database, pool, true, judgement)) {
            state.SkipWithError("the judging stopped");
            break;
        }
        benchmark::DoNotOptimize(judgement);
    }
    benchgoals::SetItems(state, 1);
}

void BM_WindowThreadSixtyMegabytes(benchmark::State& state)
{
    const DbcReading reading = ReadDbcText(LargeFile());
    const CanChannelPool pool(Spares(), nullptr, {});
    for (auto _ : state) {
        state.PauseTiming();
        CanDatabaseJudgement judgement;
        JudgeCanDatabase(reading.Database, pool, true, judgement);
        state.ResumeTiming();
        if (WindowThread(reading.Database, pool, std::move(judgement), reading) != 16 * 8) {
            state.SkipWithError("the template was not filled");
            break;
        }
    }
    benchgoals::SetItems(state, 1);
}

BENCHMARK(BM_JudgeSixtyMegabytes)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);
BENCHMARK(BM_WindowThreadSixtyMegabytes)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);

long long StatusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atoll(line.c_str() + std::string(field).size());
    return -1;
}

// The peak of the process's memory over the read and all that follows,
// above what it held before (the benchmark's own copy of the text), over
// the file's size: what the kernel counts, Qt's own allocations included.
// Measured before anything else has run, so that no memory freed earlier
// is there to be taken again unseen.
double PeakMemory()
{
    const std::string& text = LargeFile();
    Spares();
    malloc_trim(0);
    // Sets the peak to what is held now.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long long before = StatusKilobytes("VmRSS:");
    {
        std::string bytes = text;
        const DbcReading reading = ReadDbcText(std::move(bytes));
        const CanChannelPool pool(Spares(), nullptr, {});
        CanDatabaseJudgement judgement;
        JudgeCanDatabase(reading.Database, pool, true, judgement);
        WindowThread(reading.Database, pool, std::move(judgement), reading);
    }
    const long long peak = StatusKilobytes("VmHWM:");
    if (before < 0 || peak < 0)
        return std::numeric_limits<double>::quiet_NaN();
    return double(peak - before) * 1024.0 / double(text.size());
}

} // namespace

int main(int argc, char** argv)
{
    const auto environment = std::make_unique<Environment>();
    const double memory = PeakMemory();
    return benchgoals::Main(argc, argv, [memory](const benchgoals::GoalReporter& reporter) {
        benchgoals::PrintLoad();
        benchgoals::PrintGoal("60 MB CAN database: each signal judged, off the window's thread, ms",
                              reporter.NsPerItem("BM_JudgeSixtyMegabytes", 1) / 1e6, kJudgeGoalMs);
        benchgoals::PrintGoal("  the chooser shown, the import and its report, on the window's thread, ms",
                              reporter.NsPerItem("BM_WindowThreadSixtyMegabytes", 1) / 1e6, kWindowGoalMs);
        benchgoals::PrintGoal("  peak memory of the read and all that follows, with the file's bytes, times the file",
                              memory, kMemoryGoal);
    });
}

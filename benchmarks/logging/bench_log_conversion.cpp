// Converting log images of 16, 64 and 256 MB (100 channels of 2-byte
// samples at 100 per second) into logged-data files, against cp's copy of
// the same image (benchmarks/bench_copy.h). Each iteration runs both,
// taking turns at going first, and each writes a new file; the files of the
// iteration before are removed beforehand, untimed.
// "ratio" is the median of the conversion's time over the copy's; the goal
// is at most 2 at every size, and at most 1.5 at 256 MB.
#include "benchmarks/bench_copy.h"
#include "benchmarks/bench_goals.h"
#include "benchmarks/bench_paired.h"
#include "logging/log_conversion.h"
#include "logging/log_image.h"
#include "logging/logging_rates.h"
#include "platform/positioned_file.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kSector = 524288;
constexpr int kChannels = 100;
// main looks up the results by these sizes, so they must match the Arg values the benchmark is
// registered with.
const std::vector<long long> kSizes = {16, 64, 256};

// Builds the logging block from the bottom up: the entries first, then the words per frame worked
// out from them, then the frames per sector worked out from the words. A different order would
// compute from zeros. Fields are copied in with memcpy because their offsets in a byte buffer
// promise no alignment.
std::vector<std::uint8_t> LoggingBlock()
{
    std::vector<std::uint8_t> logging(logging_block::kBytes, 0);
    for (int i = 0; i < kChannels; ++i) {
        std::uint8_t* e = logging.data() + logging_block::kNormalEntries + i * logging_block::kEntryBytes;
        // The rate code is also the index of the mask below; change both together, or an entry
        // contradicts itself.
        const std::int16_t id = static_cast<std::int16_t>(i + 1), code = 6;
        const std::uint16_t mask = LogRateMasks[6];
        std::memcpy(e + logging_block::kEntryChannel, &id, 2);
        std::memcpy(e + logging_block::kEntryRateCode, &code, 2);
        std::memcpy(e + logging_block::kEntryMask, &mask, 2);
    }
    const std::int16_t count = kChannels;
    std::memcpy(logging.data() + logging_block::kNormalCount, &count, 2);
    const std::int32_t words = WordsPerFrame(logging.data() + logging_block::kNormalEntries, kChannels);
    std::memcpy(logging.data() + logging_block::kNormalWordsPerFrame, &words, 4);
    const std::uint16_t frames = FramesPerSector(kSector, words);
    std::memcpy(logging.data() + logging_block::kFramesPerSector, &frames, 2);
    return logging;
}

// Writes records back to back, each a 12-byte header of three 32-bit values followed by one sector
// of data. The frame count in the header must be the one from the logging block, as the caller
// arranges.
void WriteImage(const std::string& path, std::uint32_t records, std::uint16_t frames)
{
    PositionedFile file;
    file.Open(path, PositionedFile::OpenWrite | PositionedFile::OpenCreate);
    std::vector<std::uint8_t> record(kSector + 12);
    for (std::uint32_t r = 0; r < records; ++r) {
        // The fill depends on both position and record, so neighbouring records differ: the first
        // data byte is 116 in record 0 (12 * 31 = 372, less 256) and 117 in record 1.
        for (std::size_t i = 12; i < record.size(); ++i)
            record[i] = static_cast<std::uint8_t>(i * 31 + r);
        // Sector numbers run downwards and end at 1: an image of 32 records starts with 32.
        const std::uint32_t kind = 0, count = frames, sector = records - r;
        std::memcpy(record.data(), &kind, 4);
        std::memcpy(record.data() + 4, &count, 4);
        std::memcpy(record.data() + 8, &sector, 4);
        // The offset counts the header too, so record 1 starts at 524300, not at 524288.
        file.WriteAt(record.data(), record.size(), std::int64_t {r} * static_cast<std::int64_t>(record.size()));
    }
}

void BM_LogImageConversion(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::string image = dir.filePath("logimage.001").toStdString();
    const std::vector<std::uint8_t> logging = LoggingBlock();
    std::uint16_t frames = 0;
    // Read back from the block rather than computed again, so that the image and the block cannot
    // disagree.
    std::memcpy(&frames, logging.data() + logging_block::kFramesPerSector, 2);
    // Two sectors make a megabyte: 16 gives 32 records and 256 gives 512. The headers come on top
    // of that size.
    const auto records = static_cast<std::uint32_t>(state.range(0) * 1048576 / kSector);
    WriteImage(image, records, frames);
    benchpair::PairedRatio pair;
    int step = 0;
    std::string output, copy;
    for (auto _ : state) {
        state.PauseTiming();
        // In the first iteration both names are still empty and nothing is removed; the results
        // are ignored for that reason. The last pair of files goes with the temporary folder.
        std::remove(output.c_str());
        std::remove(copy.c_str());
        // The step number gives each iteration names not used before, so neither side writes over
        // an existing file.
        output = dir.filePath(QStringLiteral("out-%1.ld").arg(step)).toStdString();
        copy = dir.filePath(QStringLiteral("copy-%1").arg(step)).toStdString();
        ++step;
        state.ResumeTiming();
        const bool ran = pair.Step(
            state,
            [&] {
                LogConversionInputs in;
                in.imagePath = image;
                in.outputPath = output;
                in.what = LogWhatLoggedData;
                in.logging = logging;
                in.sectorSize = kSector;
                in.recordCount = records;
                in.normalFrames = records * frames;
                in.tempFolder = dir.path().toStdString();
                in.quiet = true;
                // The clock starts once the inputs are filled in, which keeps the copy of the
                // logging block and the path strings out of the measured time.
                const auto start = Clock::now();
                // A negative time stands for failure, as no real duration is below zero.
                if (!WriteLoggedDataFile(in, nullptr))
                    return -1.0;
                return std::chrono::duration<double>(Clock::now() - start).count();
            },
            [&] { return benchcopy::CopySeconds({image}, copy); });
        if (!ran) {
            state.SkipWithError("the conversion or the copy failed");
            break;
        }
    }
    // The limit must stay the same as the one main prints for this size.
    pair.ReportTimes(state, state.range(0) >= 256 ? 1.5 : 2.0);
}

// The iteration count is fixed, so each size yields nine pairs for the median, however long a
// conversion takes.
BENCHMARK(BM_LogImageConversion)->Arg(16)->Arg(64)->Arg(256)->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchgoals::Main(argc, argv, [](const benchgoals::GoalReporter& reporter) {
        benchgoals::PrintLoad();
        for (long long size : kSizes)
            benchgoals::PrintGoal("log image conversion of " + std::to_string(size) + " MB, times cp",
                                  reporter.Counter("BM_LogImageConversion", std::to_string(size), "ratio"),
                                  size >= 256 ? 1.5 : 2.0);
    });
}

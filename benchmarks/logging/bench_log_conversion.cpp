// Converting a 64 MB log image (100 channels of 2-byte samples at 100 per
// second) into a logged-data file, against a plain copy of the same bytes
// from one file to another in 1 MB pieces: the whole image read, the size of
// the logged-data file written.
// "ratio" is the conversion's time over the copy's; the goal is at most 2.
#include "logging/log_conversion.h"
#include "logging/log_image.h"
#include "logging/logging_rates.h"
#include "platform/positioned_file.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kSector = 524288;
constexpr std::uint32_t kRecords = 128; // 64 MB of sectors
constexpr int kChannels = 100;

std::vector<std::uint8_t> LoggingBlock()
{
    std::vector<std::uint8_t> logging(logging_block::kBytes, 0);
    for (int i = 0; i < kChannels; ++i) {
        std::uint8_t* e = logging.data() + logging_block::kNormalEntries + i * logging_block::kEntryBytes;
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

void WriteImage(const std::string& path, std::uint16_t frames)
{
    PositionedFile file;
    file.Open(path, PositionedFile::OpenWrite | PositionedFile::OpenCreate);
    std::vector<std::uint8_t> record(kSector + 12);
    for (std::uint32_t r = 0; r < kRecords; ++r) {
        for (std::size_t i = 12; i < record.size(); ++i)
            record[i] = static_cast<std::uint8_t>(i * 31 + r);
        const std::uint32_t kind = 0, count = frames, sector = kRecords - r;
        std::memcpy(record.data(), &kind, 4);
        std::memcpy(record.data() + 4, &count, 4);
        std::memcpy(record.data() + 8, &sector, 4);
        file.WriteAt(record.data(), record.size(), std::int64_t {r} * static_cast<std::int64_t>(record.size()));
    }
}

// Reads the whole image and writes as many bytes as the logged-data file
// holds: the least traffic the conversion itself must have.
double CopySeconds(const std::string& from, const std::string& to, std::int64_t outBytes)
{
    const auto start = Clock::now();
    PositionedFile in, out;
    in.Open(from, PositionedFile::OpenRead | PositionedFile::OpenSequential);
    out.Open(to, PositionedFile::OpenWrite | PositionedFile::OpenCreate);
    std::vector<std::uint8_t> buffer(1 << 20);
    std::int64_t at = 0;
    for (std::int64_t n; (n = in.ReadAt(buffer.data(), buffer.size(), at)) > 0; at += n)
        if (at < outBytes)
            out.WriteAt(buffer.data(), static_cast<std::size_t>(std::min(n, outBytes - at)), at);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_LogImageConversion(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::string image = dir.filePath("logimage.001").toStdString();
    const std::vector<std::uint8_t> logging = LoggingBlock();
    std::uint16_t frames = 0;
    std::memcpy(&frames, logging.data() + logging_block::kFramesPerSector, 2);
    WriteImage(image, frames);
    double conversion = 0, copy = 0;
    for (auto _ : state) {
        LogConversionInputs in;
        in.imagePath = image;
        in.outputPath = dir.filePath("out.ld").toStdString();
        in.what = LogWhatLoggedData;
        in.logging = logging;
        in.sectorSize = kSector;
        in.recordCount = kRecords;
        in.normalFrames = kRecords * frames;
        in.tempFolder = dir.path().toStdString();
        in.quiet = true;
        const auto start = Clock::now();
        if (!WriteLoggedDataFile(in, nullptr))
            state.SkipWithError("cannot write the logged-data file");
        conversion += std::chrono::duration<double>(Clock::now() - start).count();
        copy += CopySeconds(image, dir.filePath("copy").toStdString(), QFileInfo(dir.filePath("out.ld")).size());
    }
    state.counters["image_bytes"] = static_cast<double>(QFileInfo(QString::fromStdString(image)).size());
    state.counters["ld_bytes"] = static_cast<double>(QFileInfo(dir.filePath("out.ld")).size());
    state.counters["conversion_ms"] = conversion * 1000 / static_cast<double>(state.iterations());
    state.counters["copy_ms"] = copy * 1000 / static_cast<double>(state.iterations());
    state.counters["ratio"] = copy > 0 ? conversion / copy : 0;
    state.counters["goal_ratio_max"] = 2.0;
}

} // namespace

BENCHMARK(BM_LogImageConversion)->Unit(benchmark::kMillisecond)->Iterations(3);

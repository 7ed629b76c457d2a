// Importing a 64 MB USB log (128 full sectors of 100 channels of 2-byte
// samples at 100 per second) from a drive folder into a log image and its
// logged-data file, against the same two passes over the bytes made by
// cp's copy (benchmarks/bench_copy.h): the sector files copied into one
// file, then that file into another. Each iteration runs both, taking
// turns at going first; the files of the iteration before are removed
// beforehand, untimed.
// "ratio" is the median of the import's time over the copies'; the goal is
// at most 1.3 on a quiet machine, 1.5 on a loaded one.
#include "benchmarks/bench_copy.h"
#include "benchmarks/bench_goals.h"
#include "benchmarks/bench_paired.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/config_image.h"
#include "config/document/device_config_t.h"
#include "device/kvr/dev_wft.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
#include "logging/kvr_logging_retrieve.h"
#include "logging/logging_rates.h"
#include "logging/usb_log_import.h"
#include "platform/registry.h"
#include "tests/logging/scripted_details.h"
#include "tests/logging/usb_drive_builder.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kSector = 524288;
constexpr std::uint32_t kSectors = 128;
constexpr int kChannels = 100;

double Goal()
{
    return benchgoals::MachineLoaded() ? 1.5 : 1.3;
}

// The configuration part: the image with 100 logged channels, as the logger writes it.
std::vector<std::uint8_t> ConfigurationPart()
{
    CDeviceConfigT<Dev_WFT> document;
    return document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
        std::uint8_t* logging = written.data() + config_image::kLoggingOffset;
        std::memset(logging, 0, logging_block::kBytes);
        for (int i = 0; i < kChannels; ++i) {
            std::uint8_t* e = logging + logging_block::kNormalEntries + i * logging_block::kEntryBytes;
            const std::int16_t id = static_cast<std::int16_t>(i + 1), code = 6;
            const std::uint16_t mask = LogRateMasks[6];
            std::memcpy(e + logging_block::kEntryChannel, &id, 2);
            std::memcpy(e + logging_block::kEntryRateCode, &code, 2);
            std::memcpy(e + logging_block::kEntryMask, &mask, 2);
        }
        const std::int16_t count = kChannels;
        std::memcpy(logging + logging_block::kNormalCount, &count, 2);
        const auto words = static_cast<std::uint32_t>(WordsPerFrame(logging + logging_block::kNormalEntries, kChannels));
        const std::uint32_t stored = (words << 16) | (words >> 16);
        std::memcpy(logging + logging_block::kNormalWordsPerFrame, &stored, 4);
        const std::uint16_t frames = FramesPerSector(kSector, static_cast<std::int32_t>(words));
        std::memcpy(logging + logging_block::kFramesPerSector, &frames, 2);
        std::vector<std::uint8_t> part(document.GetImage(), document.GetImage() + config_image::kImageSize);
        FileSystemLog::Swap16(part, 0, -1);
        return part;
    });
}

// The sector files into one file, then that file into another.
double CopySeconds(const fs::path& from, const fs::path& to)
{
    std::vector<std::string> sectors;
    for (const fs::directory_entry& entry : fs::directory_iterator(from))
        sectors.push_back(entry.path().string());
    const std::string first = to.string() + ".image";
    const double one = benchcopy::CopySeconds(sectors, first);
    const double two = one < 0 ? -1 : benchcopy::CopySeconds({first}, to.string());
    return one < 0 || two < 0 ? -1 : one + two;
}

// A message of the import or the conversion means the run went wrong.
class FailingPrompts : public IPromptSeam {
public:
    int Ask(const PromptRequest& request) override
    {
        text = request.Text.toStdString();
        return IDOK;
    }
    std::string text;
};

void BM_UsbLogImport(benchmark::State& state)
{
    // The conversion's messages are widgets; none is expected here.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "bench_usb_log_import";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    // Without a master channel file the dictionary would ask.
    SetFilerQuietMode([] { return true; }, [](const QString&) {});
    QTemporaryDir dir;
    // The folders are settings: they go to hives of the run, not the user's.
    const CScopedRegistryHives hives({dir.filePath("user.db"), dir.filePath("machine.db")});
    SetNamedDirectory(LoggingImagesDir, dir.filePath("images").toStdString());
    SetNamedDirectory(LoggedDataFilesDir, dir.filePath("data").toStdString());
    QDir(dir.path()).mkpath("images");
    const fs::path mount = dir.filePath("usb").toStdString();
    const FileSystemLog::UsbLogKeys keys = usbtest::TestKeys();
    usbtest::Drive drive(mount, 12345, keys);
    drive.Encrypted("c1", ConfigurationPart());
    drive.Encrypted("c4", std::vector<std::uint8_t>(128, 0));
    drive.Encrypted("c5", {0, 0, 0, 0});
    drive.Plain("c6", std::vector<std::uint8_t>(200, 0));
    for (std::uint32_t s = 0; s < kSectors; ++s)
        drive.Sector("s" + std::to_string(s), usbtest::SectorFile(s, kSector - 256, static_cast<std::uint8_t>(s)));
    LoggingShell shell;
    // The details at the conversion are confirmed as they stand.
    loggedtest::ScriptedDetails details;
    FailingPrompts prompts;
    IPromptSeam* previous = SetPromptSeam(&prompts);
    benchpair::PairedRatio pair;
    int step = 0;
    std::string ld, image;
    fs::path copy;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(image);
        fs::remove(ld);
        fs::remove(copy);
        fs::remove(copy.string() + ".image");
        copy = dir.filePath(QStringLiteral("copy-%1").arg(step++)).toStdString();
        state.ResumeTiming();
        int code = FileSystemLog::usb_result::Done;
        const bool ran = pair.Step(
            state,
            [&] {
                FileSystemLog::CLoggingRetrieve retrieve(mount.string(), keys);
                bool corrupt = false;
                const auto start = Clock::now();
                code = retrieve.Run(shell, true, false, ld, image, corrupt, nullptr);
                return code == FileSystemLog::usb_result::Done
                    ? std::chrono::duration<double>(Clock::now() - start).count()
                    : -1.0;
            },
            [&] { return CopySeconds(drive.Family() / "log", copy); });
        if (!ran) {
            state.SkipWithError(("the import failed with code " + std::to_string(code) + ": " + prompts.text).c_str());
            break;
        }
    }
    SetPromptSeam(previous);
    if (!prompts.text.empty())
        state.SkipWithError(prompts.text.c_str());
    pair.ReportTimes(state, Goal());
}

} // namespace

BENCHMARK(BM_UsbLogImport)->Unit(benchmark::kMillisecond)->Iterations(9);

int main(int argc, char** argv)
{
    return benchgoals::Main(argc, argv, [](const benchgoals::GoalReporter& reporter) {
        benchgoals::PrintLoad();
        benchgoals::PrintGoal("USB log import of 64 MB, times two copies by cp",
                              reporter.Counter("BM_UsbLogImport", "", "ratio"), Goal());
    });
}

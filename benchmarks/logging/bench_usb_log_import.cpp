// Importing a 64 MB USB log (128 full sectors of 100 channels of 2-byte
// samples at 100 per second) from a drive folder into a log image and its
// logged-data file, against a plain copy of the same sector bytes into one
// file in 1 MB pieces.
// "ratio" is the import's time over the copy's; the goal is at most 3.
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
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kSector = 524288;
constexpr std::uint32_t kSectors = 128;
constexpr int kChannels = 100;

// The configuration part: the image with 100 logged channels, as the logger writes it.
std::vector<std::uint8_t> ConfigurationPart()
{
    CDeviceConfigT<Dev_WFT> document;
    std::uint8_t* logging = document.GetImage() + config_image::kLoggingOffset;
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
}

double CopySeconds(const fs::path& from, const fs::path& to)
{
    const auto start = Clock::now();
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    std::vector<char> buffer(1 << 20);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        std::ifstream in(entry.path(), std::ios::binary);
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
            out.write(buffer.data(), in.gcount());
    }
    out.flush();
    return std::chrono::duration<double>(Clock::now() - start).count();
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
    double import = 0, copy = 0;
    for (auto _ : state) {
        FileSystemLog::CLoggingRetrieve retrieve(mount.string(), keys);
        std::string ld, image;
        bool corrupt = false;
        const auto start = Clock::now();
        const int code = retrieve.Run(shell, true, false, ld, image, corrupt, nullptr);
        if (code != FileSystemLog::usb_result::Done) {
            state.SkipWithError(("the import failed with code " + std::to_string(code) + ": " + prompts.text).c_str());
            break;
        }
        import += std::chrono::duration<double>(Clock::now() - start).count();
        state.PauseTiming();
        copy += CopySeconds(drive.Family() / "log", dir.filePath("copy").toStdString());
        fs::remove(image);
        fs::remove(ld);
        state.ResumeTiming();
    }
    SetPromptSeam(previous);
    if (!prompts.text.empty())
        state.SkipWithError(prompts.text.c_str());
    state.counters["import_ms"] = import * 1000 / static_cast<double>(state.iterations());
    state.counters["copy_ms"] = copy * 1000 / static_cast<double>(state.iterations());
    state.counters["ratio"] = copy > 0 ? import / copy : 0;
    state.counters["goal_ratio_max"] = 3.0;
}

} // namespace

BENCHMARK(BM_UsbLogImport)->Unit(benchmark::kMillisecond)->Iterations(3);

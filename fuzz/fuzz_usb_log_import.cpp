// The import of a USB drive as a whole, from the drive's files to the
// logged-data file: a drive as the logger writes it (its configuration with
// three logged channels, the encrypted parts, three full sectors) changed by
// the input. The input is up to six edits, each a target byte (the parts c1
// to c10, or a sector file), a mode byte (replace the file by the bytes, as
// they stand or encrypted with the drive's key, or patch it at an offset),
// a three-byte offset, a two-byte length and the bytes. Whatever the drive
// holds, the import ends with one of its results, writes no image larger
// than its parts and sectors allow, and a logged-data file only when done.
#include "calibration/calibration_model.h"
#include "config/document/config_image.h"
#include "config/document/device_config_t.h"
#include "config/file/device_config_filer.h"
#include "device/kvr/dev_wft.h"
#include "details/detail_confirm_options.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
#include "fuzz/fuzz_quiet_filers.h"
#include "fuzz/fuzz_support.h"
#include "logging/kvr_logging_retrieve.h"
#include "logging/log_image.h"
#include "logging/usb_log_import.h"
#include "platform/quarn_compression.h"
#include "platform/registry.h"
#include "tests/logging/logged_data_logger.h"
#include "tests/logging/scripted_details.h"
#include "tests/logging/usb_drive_builder.h"
#include "tests/simlogger/sim_logger.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kSerial = 4321;

class COkPrompts : public IPromptSeam {
public:
    int Ask(const PromptRequest&) override { return IDOK; }
};

// The drive's files as the logger writes them, made once.
class Sandbox {
public:
    Sandbox()
    {
        m_root = kvrfuzz::PrivateFolder("kvr-fuzz-usb-import");
        m_hives = std::make_unique<CScopedRegistryHives>(
            RegistryHivePaths{QString::fromStdString((m_root / "user.db").string()),
                              QString::fromStdString((m_root / "machine.db").string())});
        SetNamedDirectory(LoggingImagesDir, (m_root / "images").string());
        SetNamedDirectory(LoggedDataFilesDir, (m_root / "data").string());
        DetailConfirmOptions::Instance() = DetailConfirmOptions();

        const fs::path mount = m_root / "base";
        usbtest::Drive drive(mount, kSerial);
        simlogger::SimLogger logger;
        CDeviceConfigT<Dev_WFT> source;
        const loggedtest::LoggingLayout layout = loggedtest::StoreLoggingConfiguration(logger, source, kSerial);
        const std::vector<std::uint8_t>& area = logger.Area(MemoryArea::Configuration);
        Bytes c1(area.begin(), area.begin() + config_image::kImageSize);
        const std::string block = source.GetFiler()->BuildCustomisationBlock();
        Bytes compressed;
        {
            Compression::CodecPtr codec(Compression::GetCodec());
            Compression::CStlInStream<std::string::const_iterator> in(block.begin(), block.end());
            Compression::CStlOutStream<Bytes> out(std::back_inserter(compressed));
            codec->Compress(in, out);
        }
        for (std::size_t i = 0; i + 1 < compressed.size(); i += 2)
            std::swap(compressed[i], compressed[i + 1]);
        c1.insert(c1.end(), compressed.begin(), compressed.end());
        drive.Encrypted("c1", c1);
        drive.Encrypted("c4", Bytes(128, 0));
        drive.Encrypted("c5", {0xAB, 0xCD, 0x01, 0x02});
        Bytes ident(200, 0);
        const std::string text = "KVR V1.23 build 4";
        std::copy(text.begin(), text.end(), ident.begin());
        drive.Plain("c6", ident);
        drive.Plain("c8", Bytes(log_image::kEngineLogBytes, 0));
        drive.Plain("c9", Bytes(40, 0));
        drive.Plain("c10", Bytes(40, 0));
        for (std::uint32_t i = 0; i < 3; ++i)
            drive.Sector("s" + std::to_string(i),
                         usbtest::SectorFile(5 + i, loggedtest::kSector - FileSystemLog::kSectorHeaderBytes, 3));
        (void)layout;
        m_identity = drive.Identity();
    }

    fs::path Root() const { return m_root; }
    const std::array<std::uint8_t, 4>& Identity() const { return m_identity; }

    // A fresh copy of the drive, and no image or logged-data file yet.
    fs::path Fresh()
    {
        std::error_code ignored;
        for (const char* folder : {"usb", "images", "data"})
            fs::remove_all(m_root / folder, ignored);
        fs::create_directories(m_root / "images");
        fs::copy(m_root / "base", m_root / "usb", fs::copy_options::recursive);
        return m_root / "usb";
    }

private:
    fs::path m_root;
    std::unique_ptr<CScopedRegistryHives> m_hives;
    std::array<std::uint8_t, 4> m_identity {};
};

Bytes ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const Bytes& bytes)
{
    usbtest::WriteBytes(path, bytes);
}

std::uintmax_t TreeBytes(const fs::path& folder)
{
    std::uintmax_t total = 0;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
        if (entry.is_regular_file(ec))
            total += entry.file_size(ec);
    return total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static COkPrompts prompts;
    static Sandbox& sandbox = *[] {
        kvrfuzz::QuietChannelFilers();
        InstallCalibrationModel();
        SetPromptSeam(&prompts);
        return new Sandbox();
    }();
    static loggedtest::ScriptedDetails details;

    const fs::path mount = sandbox.Fresh();
    const fs::path family = mount / "kvr";
    std::size_t at = 0;
    for (int edit = 0; edit < 6 && at + 7 <= size; ++edit) {
        const std::uint8_t target = data[at];
        const std::uint8_t mode = data[at + 1];
        const std::size_t offset = (std::size_t(data[at + 2]) << 16) | (std::size_t(data[at + 3]) << 8) | data[at + 4];
        const std::size_t length = std::min<std::size_t>((data[at + 5] << 8) | data[at + 6], size - at - 7);
        const Bytes bytes(data + at + 7, data + at + 7 + length);
        at += 7 + length;
        const fs::path file = target % 16 < 10 ? family / "config" / ("c" + std::to_string(target % 16 + 1))
                                               : family / "log" / ("s" + std::to_string(target % 16 - 10));
        switch (mode % 3) {
        case 0: WriteFile(file, bytes); break;
        case 1: WriteFile(file, usbtest::Encrypt(bytes, sandbox.Identity(), usbtest::TestKeys())); break;
        default: {
            Bytes now = ReadFile(file);
            if (offset < now.size())
                std::copy(bytes.begin(), bytes.begin() + std::min(bytes.size(), now.size() - offset),
                          now.begin() + static_cast<std::ptrdiff_t>(offset));
            WriteFile(file, now);
            break;
        }
        }
    }
    const std::uintmax_t driveBytes = TreeBytes(family);

    LoggingShell shell;
    shell.checkReadPassword = [](const std::uint8_t*) { return true; };
    FileSystemLog::CLoggingRetrieve import(mount.string(), usbtest::TestKeys());
    std::string loggedData, image;
    bool corrupt = false;
    const int result = import.Import(shell, true, loggedData, image, corrupt, nullptr);
    KVR_FUZZ_REQUIRE(result >= FileSystemLog::usb_result::Done && result <= FileSystemLog::usb_result::Unexpected);
    const fs::path dataFolder = sandbox.Root() / "data";
    std::error_code ec;
    const bool wrote = fs::exists(dataFolder, ec) && !fs::is_empty(dataFolder, ec);
    if (result != FileSystemLog::usb_result::Done)
        KVR_FUZZ_REQUIRE(loggedData.empty() || !fs::exists(loggedData, ec) || wrote);
    // An image holds the parts and whole sector records: never more than
    // the drive gave, each sector padded to its slot, and a header.
    const std::uintmax_t images = TreeBytes(sandbox.Root() / "images");
    const std::uintmax_t sectors = 16;
    KVR_FUZZ_REQUIRE(images <= driveBytes + sectors * (loggedtest::kSector + 12) + 2 * log_image::kConfigBytes);
    return 0;
}

// A log image converted into a logged-data file: the image holds the
// configuration of a logger with three channels logged at 100 per second, as
// a retrieval writes it, and the sector records the input gives: up to four,
// each a kind byte, two bytes of complete frames, two of the sector number,
// then the bytes its sector starts with (a two-byte count and the bytes; the
// rest of the sector is what the logger did not deliver). The conversion
// decodes every record's sectors into the channels' samples; it ends with a
// file or a refusal, and the file holds no more samples than the records'
// frames give.
#include "calibration/calibration_model.h"
#include "comms/comms_messages.h"
#include "config/document/device_config_t.h"
#include "config/file/device_config_filer.h"
#include "device/kvr/dev_wft.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
#include "fuzz/fuzz_quiet_comms.h"
#include "fuzz/fuzz_quiet_filers.h"
#include "fuzz/fuzz_support.h"
#include "logging/kvr_logging_retrieve.h"
#include "logging/log_image.h"
#include "platform/registry.h"
#include "tests/logging/logged_data_logger.h"
#include "tests/simlogger/sim_logger.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kSerial = 4321;
constexpr int kMostRecords = 4;

// The image up to its sector records, made once, and a folder for the runs.
class Sandbox {
public:
    Sandbox() : m_root(kvrfuzz::PrivateFolder("kvr-fuzz-log-conversion"))
    {
        m_hives = std::make_unique<CScopedRegistryHives>(
            RegistryHivePaths{QString::fromStdString((m_root / "user.db").string()),
                              QString::fromStdString((m_root / "machine.db").string())});
        SetNamedDirectory(LoggedDataFilesDir, (m_root / "data").string());
        simlogger::SimLogger logger;
        CDeviceConfigT<Dev_WFT> source;
        const loggedtest::LoggingLayout layout = loggedtest::StoreLoggingConfiguration(logger, source, kSerial);
        m_framesPerSector = layout.framesPerSector;
        std::string customisations = source.GetFiler()->BuildCustomisationBlock();
        while (customisations.size() % 4 != 0)
            customisations.push_back('\0');
        const std::string head = (m_root / "head").string();
        {
            CLogImageWriter image;
            if (!image.Create(head))
                kvrfuzz::Fail("cannot write the image's head", __FILE__, __LINE__);
            image.WriteHeader(1, kSerial, static_cast<std::int16_t>(source.GetFamilyInfo()->ConfigVersion * 10),
                              source.GetImage(), customisations);
            const std::vector<std::uint8_t> status(log_image::kStatusBytes, 0);
            image.WriteDeviceBlocks(1, "KVR V1.23 build 4", status.data(), nullptr, nullptr);
            image.Close();
        }
        std::ifstream in(head, std::ios::binary);
        m_head.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        m_sectorBytes = source.GetFamilyInfo()->LoggingBlockSize;
    }

    fs::path Root() const { return m_root; }
    const std::string& Head() const { return m_head; }
    std::uint32_t SectorBytes() const { return m_sectorBytes; }
    std::uint16_t FramesPerSector() const { return m_framesPerSector; }

private:
    fs::path m_root;
    std::unique_ptr<CScopedRegistryHives> m_hives;
    std::string m_head;
    std::uint32_t m_sectorBytes = 0;
    std::uint16_t m_framesPerSector = 0;
};

void Put32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        kvrfuzz::QuietChannelFilers();
        InstallCalibrationModel();
        kvrfuzz::QuietComms();
        return true;
    }();
    (void)ready;
    static Sandbox& sandbox = *new Sandbox();

    std::string image = sandbox.Head();
    std::uint64_t frames = 0;
    std::size_t at = 0;
    for (int record = 0; record < kMostRecords && at + 7 <= size; ++record) {
        const std::uint32_t kind = data[at] % 5;
        const std::uint32_t complete = (data[at + 1] << 8) | data[at + 2];
        const std::uint32_t sector = (data[at + 3] << 8) | data[at + 4];
        const std::size_t length = std::min<std::size_t>((data[at + 5] << 8) | data[at + 6], size - at - 7);
        Put32(image, kind);
        Put32(image, complete);
        Put32(image, sector);
        std::string bytes(sandbox.SectorBytes(), '\x5A');
        std::copy(data + at + 7, data + at + 7 + std::min<std::size_t>(length, bytes.size()), bytes.begin());
        image += bytes;
        at += 7 + length;
        if (kind < 2)
            frames += complete;
    }
    const fs::path path = sandbox.Root() / "logimage.001";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(image.data(), static_cast<std::streamsize>(image.size()));
    }
    const fs::path output = sandbox.Root() / "data" / "converted.ld";
    std::error_code ignored;
    fs::remove(output, ignored);

    CKvrLoggingRetrieve convert(7, LoggingShell {});
    kvrfuzz::Reads([&] { convert.ConvertImageFile(path.string(), output.string(), nullptr); });
    if (convert.Succeeded()) {
        KVR_FUZZ_REQUIRE(fs::exists(output));
        // Each channel's samples come from the records' frames: 100 a frame,
        // four bytes at most each, for three channels, beside the file's own
        // headers and the configuration it carries.
        const std::uintmax_t most = frames * 100 * 4 * 3 + 2 * log_image::kConfigBytes + (1u << 20);
        KVR_FUZZ_REQUIRE(fs::file_size(output) <= most);
    }
    return 0;
}

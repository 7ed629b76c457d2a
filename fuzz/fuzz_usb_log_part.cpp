// Files of a removable drive written by the logger. The first byte picks the
// reader: even gives an encrypted part (under the test keys of the drive
// builder), odd a sector file in a log folder of its own. Every load either
// fails or holds no more bytes than the file had; a built log holds only
// sectors the file could give.
#include "fuzz/fuzz_support.h"
#include "logging/usb_log_files.h"
#include "tests/logging/usb_drive_builder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kSerial = 12345;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    char folderName[] = "/tmp/fuzz_usb_log_XXXXXX";
    KVR_FUZZ_REQUIRE(::mkdtemp(folderName) != nullptr);
    const fs::path folder(folderName);
    const std::vector<std::uint8_t> bytes(data + 1, data + size);
    if (data[0] % 2 == 0) {
        const FileSystemLog::UsbLogKeys keys = usbtest::TestKeys();
        const std::array<std::uint8_t, 4> identity = usbtest::IdentityBytes(kSerial, keys);
        std::array<std::uint8_t, 16> material;
        std::memcpy(material.data(), keys.fixedMaterial.data(), 12);
        std::memcpy(material.data() + 12, identity.data(), 4);
        usbtest::WriteBytes(folder / "part", bytes);
        FileSystemLog::CFileBuffer buffer;
        KVR_FUZZ_REQUIRE(buffer.SetKey(material, keys.check));
        if (buffer.Load(folder / "part", true, 0)) {
            KVR_FUZZ_REQUIRE(buffer.data.size() + FileSystemLog::kEncryptedHeadBytes + FileSystemLog::kPlainHeadBytes <=
                             bytes.size());
            buffer.Swap16(0, -1);
        }
    } else {
        usbtest::WriteBytes(folder / "log" / "sector", bytes);
        std::vector<std::uint8_t> image(811352, 0);
        const std::int32_t words = 1 + data[0] / 2;
        const std::uint16_t perSector = 64;
        std::memcpy(image.data() + FileSystemLog::kFrameWordsOffset, &words, 4);
        std::memcpy(image.data() + FileSystemLog::kFramesPerSectorOffset, &perSector, 2);
        FileSystemLog::CLog log(folder);
        if (log.Build(image.data())) {
            KVR_FUZZ_REQUIRE(log.sectors.size() == 1);
            KVR_FUZZ_REQUIRE(std::size_t {log.sectors[0].frames} * 2 * static_cast<std::size_t>(words) +
                                 FileSystemLog::kSectorHeaderBytes <=
                             bytes.size());
        } else {
            KVR_FUZZ_REQUIRE(bytes.size() < FileSystemLog::kSectorHeaderBytes && log.corrupt);
        }
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}

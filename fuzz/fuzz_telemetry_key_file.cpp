// The key file of the secured telemetry link read from bytes on disk: the
// import takes a key of 224 bits or less from a file below 10,240 bytes, and
// the file's public key encrypts the link key the setup derives. A key the file
// holds gives key material as lower-case hex digits; a file without one gives
// no material, key or nonce at all.
#include "config/document/device_config_t.h"
#include "config/telemetry/telemetry2_t.h"
#include "config/telemetry/w5_security.h"
#include "device/kvr/dev_wft.h"
#include "fuzz/fuzz_quiet_filers.h"
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::string& KeyFile()
{
    static const std::string path = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "kvr-fuzz-key-XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr)
            kvrfuzz::Fail("cannot make a folder for the key file", __FILE__, __LINE__);
        return folder + "/link-Public.w5key";
    }();
    return path;
}

bool AllZero(const std::uint8_t* bytes, std::size_t count)
{
    return std::all_of(bytes, bytes + count, [](std::uint8_t b) { return b == 0; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvrfuzz::QuietChannelFilers();
    static CDeviceConfigT<Dev_WFT> document;
    CTelemetry2& telemetry = *document.GetTelemetry();
    {
        std::ofstream out(KeyFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        KVR_FUZZ_REQUIRE(static_cast<bool>(out.flush()));
    }
    telemetry.SetSecurityName("Fuzz");
    telemetry.SetKeyFilePath(KeyFile());
    KVR_FUZZ_REQUIRE(telemetry.GetKeyFilePath() == KeyFile());

    // The import refuses what the key building cannot use, and no more.
    const w5enc::CEccKey key = w5enc::ImportKeyFile(KeyFile());
    KVR_FUZZ_REQUIRE(w5enc::IsValidKeyFile(KeyFile()) == !key.IsEmpty());
    w5enc::CByteVector exported;
    KVR_FUZZ_REQUIRE(key.IsEmpty() || w5enc::ExportKeyToBytes(key, false, exported));

    if (!telemetry.BuildSecurityKeys()) {
        KVR_FUZZ_REQUIRE(telemetry.GetKeyMaterialText().empty());
        KVR_FUZZ_REQUIRE(AllZero(telemetry.GetSecurityKey(), CTelemetry2::kKeySize));
        KVR_FUZZ_REQUIRE(AllZero(telemetry.GetSecurityNonce(), CTelemetry2::kNonceSize));
        return 0;
    }
    KVR_FUZZ_REQUIRE(!key.IsEmpty());
    const std::string material = telemetry.GetKeyMaterialText();
    KVR_FUZZ_REQUIRE(!material.empty() && material.size() % 2 == 0);
    KVR_FUZZ_REQUIRE(material.size() < CTelemetry2::kKeyMaterialTextSize);
    KVR_FUZZ_REQUIRE(material.find_first_not_of("0123456789abcdef") == std::string::npos);
    return 0;
}

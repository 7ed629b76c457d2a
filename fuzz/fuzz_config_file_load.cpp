// A whole configuration file loaded from bytes on disk into a KVR document,
// as File Open does it: the open, the image start and rest, the version
// checks, then the blocks. A file that is refused leaves the document and
// the process-wide display-module mode as they were; one that loads gives
// the document an image of its own size and blocks that write out.
#include "config/document/device_config_t.h"
#include "config/file/device_config_filer_t.h"
#include "conversion/converter_chains.h"
#include "device/hardware_types.h"
#include "fuzz/fuzz_quiet_filers.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The file every input is written to, in a folder of its own.
const std::string& InputFile()
{
    static const std::string path = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "kvr-fuzz-load-XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr)
            kvrfuzz::Fail("cannot make a folder for the input file", __FILE__, __LINE__);
        return folder + "/input.K17";
    }();
    return path;
}

void WriteInput(const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(InputFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    KVR_FUZZ_REQUIRE(static_cast<bool>(out.flush()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvrfuzz::QuietChannelFilers();
    // An older version's file is converted as the program converts it.
    static const bool chains = (InstallConverterChains(), true);
    (void)chains;
    // The document a file is opened into; loading reads into a new one
    // first, so what was loaded before does not shape the next load.
    static CDeviceConfigT<Dev_WFT> document;
    WriteInput(data, size);
    DisplayModuleMode = false;
    const std::vector<std::uint8_t> before(document.GetImage(), document.GetImage() + document.GetImageSize());

    bool converted = false;
    std::string newName;
    bool loaded = false;
    if (kvrfuzz::Refuses([&] { loaded = document.GetFiler()->Load(InputFile(), &converted, &newName); })) {
        KVR_FUZZ_REQUIRE(!DisplayModuleMode);
        KVR_FUZZ_REQUIRE(document.GetImageSize() == static_cast<std::int32_t>(before.size()));
        KVR_FUZZ_REQUIRE(std::equal(before.begin(), before.end(), document.GetImage()));
        return 0;
    }
    KVR_FUZZ_REQUIRE(loaded);
    KVR_FUZZ_REQUIRE(document.GetImage() != nullptr);
    KVR_FUZZ_REQUIRE(document.GetImageSize() == static_cast<std::int32_t>(before.size()));
    KVR_FUZZ_REQUIRE(converted || newName.empty());
    (void)document.GetFiler()->BuildCustomisationBlock();
    return 0;
}

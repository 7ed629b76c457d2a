// Older configuration images through the RQV chain. The first byte picks
// one of the versions the chain reads; the rest is the image, cut or padded
// with zeros to that version's size. Every readable version reaches the
// newest layout whatever the bytes hold, and the follow-up conversions run
// on an RQV3 document, refusing what they cannot import with an error.
#include "calibration/calibration_model.h"
#include "config/document/device_config_t.h"
#include "conversion/converter_chains.h"
#include "device/dash_logger_traits.h"
#include "foundation/prompt.h"
#include "fuzz/fuzz_quiet_filers.h"
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

class COkPrompts : public IPromptSeam {
public:
    int Ask(const PromptRequest&) override { return IDOK; }
};

constexpr std::array<std::int16_t, 24> kReadable {120, 140, 150, 160, 170, 180, 190, 200, 210, 300, 310, 320,
                                                   400, 410, 420, 430, 440, 450, 500, 510, 520, 530, 540, 550};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static COkPrompts prompts;
    static const bool ready = [] {
        kvrfuzz::QuietChannelFilers();
        InstallCalibrationModel();
        SetPromptSeam(&prompts);
        return true;
    }();
    (void)ready;
    if (size == 0)
        return 0;

    static CCfgConvertRunner runner;
    static const bool built = [] {
        AddRQVConverters(runner);
        return true;
    }();
    (void)built;

    const std::int16_t version = kReadable[data[0] % kReadable.size()];
    const auto imageSize = static_cast<std::size_t>(runner.GetImageSize(version));
    KVR_FUZZ_REQUIRE(imageSize > 0);
    std::vector<std::uint8_t> old(data + 1, data + 1 + std::min(size - 1, imageSize));
    old.resize(imageSize, 0);

    std::vector<std::uint8_t> image;
    std::int16_t newVersion = 0;
    KVR_FUZZ_REQUIRE(runner.Convert(old.data(), version, image, newVersion));
    KVR_FUZZ_REQUIRE(newVersion == 560 && image.size() == 811352);
    CDeviceConfigT<Dev_RQV3> document;
    kvrfuzz::Reads([&] { runner.RunFollowUpConversions(&document); });
    return 0;
}

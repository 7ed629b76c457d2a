// Older configuration images through the families' chains. The first byte
// picks the chain (byte / 32: the RQV, KVR, NQV3 and HQV3 chains) and one of
// the versions it reads (byte % 32); the rest is the image, cut or padded
// with zeros to that version's size. Every readable version reaches the
// chain's newest layout whatever the bytes hold, and the follow-up
// conversions run on a document of the family, refusing what they cannot
// import with an error.
#include "calibration/calibration_model.h"
#include "config/document/device_config_t.h"
#include "conversion/converter_chains.h"
#include "device/dash_logger_traits.h"
#include "device/kvr/dev_wft.h"
#include "foundation/prompt.h"
#include "fuzz/fuzz_quiet_filers.h"
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace {

class COkPrompts : public IPromptSeam {
public:
    int Ask(const PromptRequest&) override { return IDOK; }
};

constexpr std::array<std::int16_t, 24> kRqvReadable {120, 140, 150, 160, 170, 180, 190, 200, 210, 300, 310, 320,
                                                      400, 410, 420, 430, 440, 450, 500, 510, 520, 530, 540, 550};
constexpr std::array<std::int16_t, 7> kKvrReadable {100, 110, 120, 130, 140, 150, 160};
constexpr std::array<std::int16_t, 3> kNqv3Readable {130, 140, 150};
constexpr std::array<std::int16_t, 8> kHqv3Readable {130, 150, 160, 210, 220, 230, 240, 250};

// A document of the family is costly to make: one is made per family, and
// follow-ups run on a copy of it taken in place once others have changed it.
template <class Dev>
void RunFollowUps(CCfgConvertRunner& runner)
{
    static const CDeviceConfigT<Dev>& pristine = *new CDeviceConfigT<Dev>();
    static CDeviceConfigT<Dev>& document = *new CDeviceConfigT<Dev>();
    static bool changed = false;
    if (changed)
        document.CopyFrom(pristine);
    bool ran = false;
    const bool finished = kvrfuzz::Reads([&] { ran = runner.RunFollowUpConversions(&document); });
    // A follow-up that raised may have changed it too.
    changed = ran || !finished;
}

struct Chain {
    void (*Add)(CCfgConvertRunner&);
    std::span<const std::int16_t> Readable;
    std::int16_t Newest;
    void (*FollowUps)(CCfgConvertRunner&);
};

const std::array<Chain, 4> kChains {{
    {&AddRQVConverters, kRqvReadable, 560, &RunFollowUps<Dev_RQV3>},
    {&AddKVRConverters, kKvrReadable, 170, &RunFollowUps<Dev_WFT>},
    {&AddNQV3Converters, kNqv3Readable, 160, &RunFollowUps<Dev_NQV3>},
    {&AddHQV3Converters, kHqv3Readable, 260, &RunFollowUps<Dev_HQV3>},
}};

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

    static std::array<CCfgConvertRunner, kChains.size()> runners;
    static const bool built = [] {
        for (std::size_t i = 0; i < kChains.size(); ++i)
            kChains[i].Add(runners[i]);
        return true;
    }();
    (void)built;

    const std::size_t which = static_cast<std::size_t>(data[0] / 32) % kChains.size();
    const Chain& chain = kChains[which];
    CCfgConvertRunner& runner = runners[which];
    const std::int16_t version = chain.Readable[static_cast<std::size_t>(data[0] % 32) % chain.Readable.size()];
    const auto imageSize = static_cast<std::size_t>(runner.GetImageSize(version));
    KVR_FUZZ_REQUIRE(imageSize > 0);
    // Kept from input to input, so that the images' pages are not made anew.
    static std::vector<std::uint8_t> old;
    old.assign(data + 1, data + 1 + std::min(size - 1, imageSize));
    old.resize(imageSize, 0);

    static std::vector<std::uint8_t> image;
    image.clear();
    std::int16_t newVersion = 0;
    KVR_FUZZ_REQUIRE(runner.Convert(old.data(), version, image, newVersion));
    KVR_FUZZ_REQUIRE(newVersion == chain.Newest && image.size() == 811352);
    chain.FollowUps(runner);
    return 0;
}

// Second-generation sections imported into an RQV3 device tree. The input is
// the input, output and comms sections one after another; short inputs are
// refused by the importer as they stand and then imported padded with zeros,
// so that records anywhere in the sections are reached. An import may refuse
// a table it cannot convert with a conversion error; it never reads past a
// section and leaves every expander it made attached to the root.
#include "calibration/calibration_model.h"
#include "config/document/device_config_t.h"
#include "conversion/gen2_importer.h"
#include "conversion/gen2_output_modes.h"
#include "device/dash_logger_traits.h"
#include "device/interface_id.h"
#include "device/slave_devices_mgr.h"
#include "foundation/prompt.h"
#include "fuzz/fuzz_quiet_filers.h"
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace {

class COkPrompts : public IPromptSeam {
public:
    int Ask(const PromptRequest&) override { return IDOK; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static COkPrompts prompts;
    static const bool ready = [] {
        kvrfuzz::QuietChannelFilers();
        InstallCalibrationModel();
        // The output modes are the setup's; here every output's mode is unknown.
        SetGen2OutputModeLoader([](IOutputPin&, std::span<const std::uint8_t>, std::span<const std::uint8_t>) {
            return false;
        });
        SetPromptSeam(&prompts);
        return true;
    }();
    (void)ready;

    const Gen2ImportTraits& traits = GetRqv3ImportTraits();
    const std::size_t total = gen2::kInputsBytes + gen2::kOutputsBytes + traits.CommsBytes;
    const std::span<const std::uint8_t> raw(data, size);
    auto part = [](std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t length) {
        if (offset >= bytes.size())
            return std::span<const std::uint8_t>();
        return bytes.subspan(offset, std::min(length, bytes.size() - offset));
    };
    auto inputs = [&](std::span<const std::uint8_t> bytes) { return part(bytes, 0, gen2::kInputsBytes); };
    auto outputs = [&](std::span<const std::uint8_t> bytes) {
        return part(bytes, gen2::kInputsBytes, gen2::kOutputsBytes);
    };
    auto comms = [&](std::span<const std::uint8_t> bytes) {
        return part(bytes, gen2::kInputsBytes + gen2::kOutputsBytes, traits.CommsBytes);
    };
    if (size < total) {
        bool refused = false;
        try {
            CGen2toGen3Importer importer(traits, inputs(raw), outputs(raw), comms(raw));
        } catch (const std::invalid_argument&) {
            refused = true;
        }
        KVR_FUZZ_REQUIRE(refused);
    }

    std::vector<std::uint8_t> padded(data, data + std::min(size, total));
    padded.resize(total, 0);
    CGen2toGen3Importer importer(traits, inputs(padded), outputs(padded), comms(padded));
    // A new document costs more than the import: one is made, and each
    // import runs on a copy of it taken in place.
    static const CDeviceConfigT<Dev_RQV3>& pristine = *new CDeviceConfigT<Dev_RQV3>();
    static CDeviceConfigT<Dev_RQV3>& document = *new CDeviceConfigT<Dev_RQV3>();
    document.CopyFrom(pristine);
    bool converted = false;
    kvrfuzz::Reads([&] { converted = importer.Convert(&document); });
    auto* slaves = InterfaceOf<ISlaveDevicesMgr>(document.GetRootDevice());
    KVR_FUZZ_REQUIRE(slaves != nullptr && slaves->GetSlaves().size() <= 2);
    (void)converted;
    return 0;
}

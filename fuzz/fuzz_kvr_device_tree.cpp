// Device-tree streams read from outside bytes into the real device classes:
// the KVR factory's main units and peripherals with their pins, bus base ids,
// calibrations and output modes. A refused stream leaves nothing behind; an
// accepted tree is equal to itself read back, and saves to the same bytes.
#include "device/device_pointer_archive.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/pins_manager.h"
#include "device/slave_devices_mgr.h"
#include "foundation/live_objects.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/kvr_device_fuzz_model.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Save(IQuarnDevice* root)
{
    std::ostringstream out(std::ios::out | std::ios::binary);
    CGexnetArchiveSaver saver(out, root);
    KVR_FUZZ_REQUIRE(saver.Save());
    return out.str();
}

// A pull-up resistance read as NaN makes its pin unequal even to itself: the
// stored format allows any double there. Such trees skip the equality check.
bool HoldsNaN(IQuarnDevice* device)
{
    if (auto* pins = InterfaceOf<IPinsManager>(device)) {
        std::vector<IInputPin*> inputs;
        pins->GetInputPins(inputs);
        for (IInputPin* pin : inputs)
            if (std::isnan(pin->GetPullupResistance()))
                return true;
    }
    if (auto* slaves = InterfaceOf<ISlaveDevicesMgr>(device))
        for (IQuarnDevice* slave : slaves->GetSlaves())
            if (HoldsNaN(slave))
                return true;
    return false;
}

void ForgetArchives()
{
    DefaultArchive = nullptr;
    CurrentArchive = nullptr;
    PersistentRegistry().Clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        kvrfuzz::InstallFuzzParts();
        CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance();
        return true;
    }();
    (void)ready;
    ForgetArchives();
    const int partsAtStart = kvrfuzz::g_liveParts;

    std::istringstream in = kvrfuzz::BinaryInput(kvrfuzz::Text(data, size));
    std::unique_ptr<CGexnetArchiveLoader> loader;
    if (kvrfuzz::Refuses([&] { loader = std::make_unique<CGexnetArchiveLoader>(in); })) {
        KVR_FUZZ_REQUIRE(PersistentRegistry().Count() == 0);
        KVR_FUZZ_REQUIRE(kvrfuzz::g_liveParts == partsAtStart);
        ForgetArchives();
        return 0;
    }
    KVR_FUZZ_REQUIRE(PersistentRegistry().Count() == 0);

    IQuarnDevice* root = loader->GetRoot();
    const std::string saved = Save(root);
    std::istringstream savedIn = kvrfuzz::BinaryInput(saved);
    std::unique_ptr<CGexnetArchiveLoader> again;
    KVR_FUZZ_REQUIRE(kvrfuzz::Reads([&] { again = std::make_unique<CGexnetArchiveLoader>(savedIn); }));
    IQuarnDevice* copy = again->GetRoot();
    KVR_FUZZ_REQUIRE((root == nullptr) == (copy == nullptr));
    if (root != nullptr && !HoldsNaN(root))
        KVR_FUZZ_REQUIRE(root->IsEqual(copy) && copy->IsEqual(root));
    KVR_FUZZ_REQUIRE(Save(copy) == saved);

    again.reset();
    loader.reset();
    ForgetArchives();
    KVR_FUZZ_REQUIRE(kvrfuzz::g_liveParts == partsAtStart);
    return 0;
}

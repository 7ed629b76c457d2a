// Device trees whose output pins carry the real output modes, read from
// outside bytes: each mode's body after its pin record. A refused stream
// leaves nothing behind; an accepted tree equals itself read back, saves to
// the same bytes and writes the same output records.
#include "device/device_pointer_archive.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/pins_manager.h"
#include "device/slave_devices_mgr.h"
#include "foundation/live_objects.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/kvr_device_fuzz_model.h"
#include "setup/outputs/auxiliary_mode_factory.h"

#include <array>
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

// The output records of every mode in the tree, in tree order; false when a
// pull-up read as NaN makes the tree unequal even to itself.
bool Records(IQuarnDevice* device, std::vector<std::array<std::uint8_t, 40>>& records)
{
    if (auto* pins = InterfaceOf<IPinsManager>(device)) {
        std::vector<IInputPin*> inputs;
        pins->GetInputPins(inputs);
        for (IInputPin* pin : inputs)
            if (std::isnan(pin->GetPullupResistance()))
                return false;
        std::vector<IOutputPin*> outputs;
        pins->GetOutputPins(outputs);
        for (IOutputPin* pin : outputs) {
            if (IAuxiliaryMode* mode = pin->GetAuxiliaryMode()) {
                std::array<std::uint8_t, 40> record {};
                mode->WriteOutputRecord(record);
                records.push_back(record);
                (void)mode->GetDescription();
            }
        }
    }
    if (auto* slaves = InterfaceOf<ISlaveDevicesMgr>(device))
        for (IQuarnDevice* slave : slaves->GetSlaves())
            if (!Records(slave, records))
                return false;
    return true;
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
        SetAuxiliaryModeMaker(&MakeAuxiliaryModeByName);
        CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance();
        CAuxiliaryModeFactory::Instance();
        return true;
    }();
    (void)ready;
    ForgetArchives();

    std::istringstream in = kvrfuzz::BinaryInput(kvrfuzz::Text(data, size));
    std::unique_ptr<CGexnetArchiveLoader> loader;
    if (kvrfuzz::Refuses([&] { loader = std::make_unique<CGexnetArchiveLoader>(in); })) {
        KVR_FUZZ_REQUIRE(PersistentRegistry().Count() == 0);
        ForgetArchives();
        return 0;
    }
    IQuarnDevice* root = loader->GetRoot();
    const std::string saved = Save(root);
    std::istringstream savedIn = kvrfuzz::BinaryInput(saved);
    std::unique_ptr<CGexnetArchiveLoader> again;
    KVR_FUZZ_REQUIRE(kvrfuzz::Reads([&] { again = std::make_unique<CGexnetArchiveLoader>(savedIn); }));
    IQuarnDevice* copy = again->GetRoot();
    KVR_FUZZ_REQUIRE((root == nullptr) == (copy == nullptr));
    if (root != nullptr) {
        std::vector<std::array<std::uint8_t, 40>> first;
        std::vector<std::array<std::uint8_t, 40>> second;
        if (Records(root, first) && Records(copy, second)) {
            KVR_FUZZ_REQUIRE(root->IsEqual(copy) && copy->IsEqual(root));
            KVR_FUZZ_REQUIRE(first == second);
        }
    }
    KVR_FUZZ_REQUIRE(Save(copy) == saved);

    again.reset();
    loader.reset();
    KVR_FUZZ_REQUIRE(PersistentRegistry().Count() == 0);
    ForgetArchives();
    return 0;
}

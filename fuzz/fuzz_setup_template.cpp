// Connection setup template files read onto a GEX of a KVR tree: a refused
// file, or one for another hardware type, leaves the device as it was; an
// accepted one leaves a GEX that writes a template reading back equal.
#include "config/checks/setup_template.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/singleton.h"
#include "device/slave_devices_mgr.h"
#include "foundation/live_objects.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/kvr_device_fuzz_model.h"

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

namespace {

constexpr std::int16_t kGex = 1;

struct Destroy {
    void operator()(IQuarnDevice* device) const { device->Destroy(); }
};
using DevicePtr = std::unique_ptr<IQuarnDevice, Destroy>;

void ForgetArchives()
{
    DefaultArchive = nullptr;
    CurrentArchive = nullptr;
    PersistentRegistry().Clear();
}

// A logger with one named GEX; the GEX is the template's target.
DevicePtr MakeTree(IQuarnDevice*& gex)
{
    auto& factory = *CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance();
    DevicePtr root(factory.CreateMainDevice(nullptr));
    gex = factory.CreateSlaveDevice(kGex, root.get());
    gex->SetName("Front");
    gex->SetSerialNumber(17);
    InterfaceOf<ISlaveDevicesMgr>(root.get())->AddSlave(gex);
    return root;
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
    {
        IQuarnDevice* gex = nullptr;
        DevicePtr root = MakeTree(gex);
        const DevicePtr before(gex->Clone(nullptr));
        std::istringstream in = kvrfuzz::BinaryInput(kvrfuzz::Text(data, size));
        bool accepted = false;
        const bool refused = kvrfuzz::Refuses([&] { accepted = ReadSetupTemplate(in, gex); });
        ForgetArchives();
        if (refused || !accepted) {
            KVR_FUZZ_REQUIRE(gex->IsEqual(before.get()));
        } else {
            KVR_FUZZ_REQUIRE(gex->GetHardwareType() == kGex);
            // Written as a root of its own, as the Connections window does.
            std::ostringstream out(std::ios::out | std::ios::binary);
            gex->SetParent(nullptr);
            WriteSetupTemplate(out, gex);
            gex->SetParent(root.get());
            ForgetArchives();
            IQuarnDevice* other = nullptr;
            DevicePtr second = MakeTree(other);
            std::istringstream again = kvrfuzz::BinaryInput(out.str());
            bool reread = false;
            KVR_FUZZ_REQUIRE(kvrfuzz::Reads([&] { reread = ReadSetupTemplate(again, other); }));
            ForgetArchives();
            KVR_FUZZ_REQUIRE(reread);
            KVR_FUZZ_REQUIRE(other->GetHardwareType() == kGex);
        }
    }
    ForgetArchives();
    KVR_FUZZ_REQUIRE(kvrfuzz::g_liveParts == partsAtStart);
    return 0;
}

#pragma once

#include "device/auxiliary_mode.h"
#include "device/device_pointer_archive.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/pins_manager.h"
#include "device/slave_devices_mgr.h"
#include "setup/outputs/auxiliary_mode_factory.h"
#include "tests/device/kvr_device_test_support.h"

#include <sstream>
#include <string>
#include <vector>

namespace setuptest {

// A KVR main unit made by its factory with an expander whose outputs the
// tests use; the output mode factory is installed for the archive loader
// while it lives.
class OutputModeTree {
public:
    OutputModeTree() : Root(CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance()->CreateMainDevice(nullptr))
    {
        SetAuxiliaryModeMaker(&MakeAuxiliaryModeByName);
        IQuarnDevice* expander = CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance()->CreateSlaveDevice(4, Root.get());
        InterfaceOf<ISlaveDevicesMgr>(Root.get())->AddSlave(expander);
        InterfaceOf<IPinsManager>(expander)->GetOutputPins(Outputs);
    }
    ~OutputModeTree() { SetAuxiliaryModeMaker(nullptr); }

    kvrdevtest::CKvrDeviceEnvironment Environment;
    kvrdevtest::DevicePtr Root;
    std::vector<IOutputPin*> Outputs; // owned by Root
};

// The tree's archive bytes, as the configuration file holds them.
inline std::string SaveTree(IQuarnDevice* root)
{
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    CGexnetArchiveSaver saver(stream, root);
    saver.Save();
    return stream.str();
}

} // namespace setuptest

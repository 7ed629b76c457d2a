/*
 * Gives three device factories the classes they know and the means to build devices. The
 * constructors register prototypes, which have no configuration, parent or pins; the Create
 * methods make working devices, whose constructor sets up the default pins at once. Peripherals
 * pass through BuildPeripheral after a check that the parent can hold slaves, and the caller still
 * has to add them to the parent's slaves.
 */
#include "device/dash_logger_factories.h"

#include "device/concrete_devices.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/pins_manager.h"
#include "device/slave_devices_mgr.h"

#include <memory>
#include <vector>

namespace {

using Rqv2Device = CConcreteQuarnDeviceImpl<CPinsManagerImpl<0, 1, 1>, qrn::CNullTypeChild2, 0>;
using GexDevice = CConcreteQuarnDeviceImpl<CPinsManagerImpl<1, 1, 0>, qrn::CNullTypeChild2, 1>;
using HqvDevice = CConcreteQuarnDeviceImpl<CPinsManagerImpl<2, 1, 1>, qrn::CNullTypeChild2, 2>;
using HqvInputsDevice = CConcreteQuarnDeviceImpl<CPinsManagerImpl<2, 1, 0>, qrn::CNullTypeChild2, 2>;
using Rqv3Device = CConcreteQuarnDeviceImpl<CPinsManagerImpl<3, 1, 1>, qrn::CNullTypeChild2, 3>;
using Rqv3InputsDevice = CConcreteQuarnDeviceImpl<CPinsManagerImpl<3, 1, 0>, qrn::CNullTypeChild2, 3>;
using J444Device = CConcreteQuarnDeviceImpl<CPinsManagerImpl<4, 1, 1>, qrn::CNullTypeChild2, 4>;
using J412Device = CConcreteQuarnDeviceImpl<CPinsManagerImpl<5, 1, 1>, qrn::CNullTypeChild2, 5>;
using ZgexDevice = CConcreteQuarnDeviceImpl<CPinsManagerImpl<7, 1, 0>, qrn::CNullTypeChild2, 7>;
using Rqv3MainUnit = CConcreteQuarnDeviceImpl<CPinsManagerImpl<3, 1, 1>, CSlaveDevicesMgrImpl<2, 31>, 3>;
using Nqv3MainUnit = CConcreteQuarnDeviceImpl<CPinsManagerImpl<10, 1, 1>, CSlaveDevicesMgrImpl<2, 31>, 10>;
using Hqv3MainUnit = CConcreteQuarnDeviceImpl<CPinsManagerImpl<8, 1, 1>, CSlaveDevicesMgrImpl<2, 31>, 8>;

constexpr int kThermocouplePinGroup = 28;

// The peripherals both the RQV3 and the HQV3 factory build, by hardware type.
IQuarnDevice* BuildPeripheral(std::int16_t code, IQuarnDevice* parent)
{
    // The parent is dereferenced straight away, so it must not be null; the new device gets the
    // same configuration.
    CDeviceConfig* config = parent->GetConfig();
    // The code is the hardware type of the class built: 7 gives a device whose GetHardwareType
    // returns 7, while 6 falls to the default and gives null.
    switch (code) {
    case 0:
        return new Rqv2Device(config, parent);
    case 1:
        return new GexDevice(config, parent);
    case 2:
        return new HqvDevice(config, parent);
    case 3:
        return new Rqv3Device(config, parent);
    case 4:
        return new J444Device(config, parent);
    case 5:
        return new J412Device(config, parent);
    case 7:
        return new ZgexDevice(config, parent);
    default:
        return nullptr;
    }
}

// A template by way of auto&, because it is called with two different factory types, NQV3 and
// HQV3.
void RegisterNqv3Peripherals(auto& factory)
{
    factory.Register(new Rqv2Device());
    factory.Register(new HqvDevice());
    factory.Register(new Rqv3Device());
    factory.Register(new J444Device());
}

// Lets a unique_ptr end a device through Destroy, which does the delete inside the concrete class.
struct DestroyDevice {
    void operator()(IQuarnDevice* device) const { device->Destroy(); }
};

} // namespace

CQuarnDevicesFactory<Dev_RQV3>::CQuarnDevicesFactory()
{
    Register(new Rqv3MainUnit());
    Register(new Rqv2Device());
    Register(new GexDevice());
    Register(new ZgexDevice());
    Register(new HqvInputsDevice());
    Register(new Rqv3InputsDevice());
    Register(new J444Device());
    Register(new J412Device());
}

IQuarnDevice* CQuarnDevicesFactory<Dev_RQV3>::CreateMainDevice(CDeviceConfig* config) const
{
    // The null parent is what makes this a main unit.
    return new Rqv3MainUnit(config, nullptr);
}

IQuarnDevice* CQuarnDevicesFactory<Dev_RQV3>::CreateSlaveDevice(std::int16_t code, IQuarnDevice* parent) const
{
    // Nothing is built below a parent without the slave interface. A code that BuildPeripheral
    // does not list gives null too, so callers have to check the result.
    if (!InterfaceOf<ISlaveDevicesMgr>(parent))
        return nullptr;
    return BuildPeripheral(code, parent);
}

CQuarnDevicesFactory<Dev_NQV3>::CQuarnDevicesFactory()
{
    Register(new Nqv3MainUnit());
    RegisterNqv3Peripherals(*this);
}

IQuarnDevice* CQuarnDevicesFactory<Dev_NQV3>::CreateMainDevice(CDeviceConfig* config) const
{
    return new Nqv3MainUnit(config, nullptr);
}

CQuarnDevicesFactory<Dev_HQV3>::CQuarnDevicesFactory()
{
    Register(new Hqv3MainUnit());
    RegisterNqv3Peripherals(*this);
}

IQuarnDevice* CQuarnDevicesFactory<Dev_HQV3>::CreateMainDevice(CDeviceConfig* config) const
{
    return new Hqv3MainUnit(config, nullptr);
}

IQuarnDevice* CQuarnDevicesFactory<Dev_HQV3>::CreateImportedSlave(std::int16_t code, IQuarnDevice* parent) const
{
    if (!InterfaceOf<ISlaveDevicesMgr>(parent))
        return nullptr;
    // These four codes match the classes RegisterNqv3Peripherals registers. BuildPeripheral could
    // also make 1, 5 and 7, so they have to be turned away here.
    if (code != 0 && code != 2 && code != 3 && code != 4)
        return nullptr;
    // Guards the device while its pins are changed: an exception on the way destroys it. After the
    // check above, the result is not null.
    std::unique_ptr<IQuarnDevice, DestroyDevice> device(BuildPeripheral(code, parent));
    if (code == 4) {
        // The import brings only the thermocouple inputs of the expander.
        if (IPinsManager* pins = InterfaceOf<IPinsManager>(device.get())) {
            std::vector<IInputPin*> inputs;
            pins->GetInputPins(inputs);
            for (IInputPin* input : inputs) {
                // Hidden, not removed: an input of type 5 stays in the device marked not visible,
                // and one of type 28 is left as it is.
                if (input->GetInputType() != kThermocouplePinGroup)
                    input->SetVisible(false);
            }
            // Outputs get no type test; each one listed is hidden.
            std::vector<IOutputPin*> outputs;
            pins->GetOutputPins(outputs);
            for (IOutputPin* output : outputs)
                output->SetIsVisible(false);
        }
    }
    // Passes ownership to the caller; without the release the guard would destroy the device on
    // return.
    return device.release();
}

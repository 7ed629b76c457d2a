/*
 * Creates the device objects of a KVR configuration tree. The constructor registers a
 * default-built instance of each known device class, while CreateMainDevice and CreateSlaveDevice
 * build devices tied to a configuration and a parent. Both sides spell out the same template
 * arguments, so a change to a device class has to be made in each place.
 */
#include "device/kvr/kvr_devices_factory.h"

#include "device/concrete_devices.h"
#include "device/interface_id.h"
#include "device/slave_devices_mgr.h"

namespace {

using KvrMainUnit = CConcreteQuarnDeviceImpl<CPinsManagerImpl<6, 1, 0>, CSlaveDevicesMgrImpl<6, 31>, 6>;

// Gives each case of the switch the same constructor arguments and return type.
template <class Device>
IQuarnDevice* Build(CDeviceConfig* config, IQuarnDevice* parent)
{
    return new Device(config, parent);
}

} // namespace

CQuarnDevicesFactory<Dev_WFT>::CQuarnDevicesFactory()
{
    Register(new KvrMainUnit());
    // These nine classes have qrn::CNullTypeChild2 where a main unit has its slave manager, and
    // they match the cases of CreateSlaveDevice one for one. Types 3, 8 and 10 are registered a
    // second time below with a slave manager, as different classes.
    Register(new CConcreteQuarnDeviceImpl<CPinsManagerImpl<0, 1, 1>, qrn::CNullTypeChild2, 0>());
    Register(new CConcreteQuarnDeviceImpl<CPinsManagerImpl<1, 1, 0>, qrn::CNullTypeChild2, 1>());
    Register(new CConcreteQuarnDeviceImpl<CPinsManagerImpl<7, 1, 0>, qrn::CNullTypeChild2, 7>());
    Register(new CConcreteQuarnDeviceImpl<CPinsManagerImpl<2, 1, 1>, qrn::CNullTypeChild2, 2>());
    Register(new CConcreteQuarnDeviceImpl<CPinsManagerImpl<3, 1, 1>, qrn::CNullTypeChild2, 3>());
    Register(new CConcreteQuarnDeviceImpl<CPinsManagerImpl<8, 1, 1>, qrn::CNullTypeChild2, 8>());
    Register(new CConcreteQuarnDeviceImpl<CPinsManagerImpl<10, 1, 1>, qrn::CNullTypeChild2, 10>());
    Register(new CConcreteQuarnDeviceImpl<CPinsManagerImpl<4, 1, 1>, qrn::CNullTypeChild2, 4>());
    Register(new CConcreteQuarnDeviceImpl<CPinsManagerImpl<5, 1, 1>, qrn::CNullTypeChild2, 5>());
    // Trees of the other device kinds are read through this factory as well;
    // without their main units a saved configuration of theirs could not be
    // opened again.
    Register(new CConcreteQuarnDeviceImpl<CPinsManagerImpl<3, 1, 1>, CSlaveDevicesMgrImpl<2, 31>, 3>());
    Register(new CConcreteQuarnDeviceImpl<CPinsManagerImpl<10, 1, 1>, CSlaveDevicesMgrImpl<2, 31>, 10>());
    Register(new CConcreteQuarnDeviceImpl<CPinsManagerImpl<8, 1, 1>, CSlaveDevicesMgrImpl<2, 31>, 8>());
}

IQuarnDevice* CQuarnDevicesFactory<Dev_WFT>::CreateMainDevice(CDeviceConfig* config) const
{
    // The root of the tree, hence no parent.
    return new KvrMainUnit(config, nullptr);
}

IQuarnDevice* CQuarnDevicesFactory<Dev_WFT>::CreateSlaveDevice(std::int16_t code, IQuarnDevice* parent) const
{
    // Only a parent that can hold slaves gets one. A null parent fails here too, as InterfaceOf
    // returns null for it, so the GetConfig call below has a real object.
    if (!InterfaceOf<ISlaveDevicesMgr>(parent))
        return nullptr;
    // A slave shares the configuration of its parent.
    CDeviceConfig* config = parent->GetConfig();
    switch (code) {
    case 0:
        return Build<CConcreteQuarnDeviceImpl<CPinsManagerImpl<0, 1, 1>, qrn::CNullTypeChild2, 0>>(config, parent);
    case 1:
        return Build<CConcreteQuarnDeviceImpl<CPinsManagerImpl<1, 1, 0>, qrn::CNullTypeChild2, 1>>(config, parent);
    case 2:
        return Build<CConcreteQuarnDeviceImpl<CPinsManagerImpl<2, 1, 1>, qrn::CNullTypeChild2, 2>>(config, parent);
    case 3:
        return Build<CConcreteQuarnDeviceImpl<CPinsManagerImpl<3, 1, 1>, qrn::CNullTypeChild2, 3>>(config, parent);
    case 4:
        return Build<CConcreteQuarnDeviceImpl<CPinsManagerImpl<4, 1, 1>, qrn::CNullTypeChild2, 4>>(config, parent);
    case 5:
        return Build<CConcreteQuarnDeviceImpl<CPinsManagerImpl<5, 1, 1>, qrn::CNullTypeChild2, 5>>(config, parent);
    case 7:
        return Build<CConcreteQuarnDeviceImpl<CPinsManagerImpl<7, 1, 0>, qrn::CNullTypeChild2, 7>>(config, parent);
    case 8:
        return Build<CConcreteQuarnDeviceImpl<CPinsManagerImpl<8, 1, 1>, qrn::CNullTypeChild2, 8>>(config, parent);
    case 10:
        return Build<CConcreteQuarnDeviceImpl<CPinsManagerImpl<10, 1, 1>, qrn::CNullTypeChild2, 10>>(config, parent);
    // Codes 6 and 9 end here as well as unknown ones, so callers must be ready for null.
    default:
        return nullptr;
    }
}

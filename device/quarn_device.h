#pragma once

#include "foundation/persistent.h"
#include "foundation/pointer_record.h"

#include <cstdint>
#include <string>
#include <vector>

class CBaseGexnetVisitor;
class CDeviceConfig;
struct HardwareTypeInfo;

// A node of a configuration's device tree: the main unit at the root, the
// peripherals on its CAN buses below it. Devices with pins also offer
// IPinsManager, devices that carry peripherals ISlaveDevicesMgr, both reached
// by InterfaceOf. A device owns its pins and slaves; its
// parent and configuration are back-pointers. Deleted only through Destroy.
//
// Load, Save and GetVersion (inherited) read and write the device body of the
// tree archive; the body's version is 2.
class IQuarnDevice : public qrn::CPersistent<std::string> {
public:
    virtual void Destroy() = 0;
    // A deep copy of the same class with a new id, pins and slaves cloned,
    // with the given parent.
    virtual IQuarnDevice* Clone(IQuarnDevice* parent) const = 0;
    // Bus base ids back to 0x600 (devices with slaves), default pins recreated
    // from the hardware-type table.
    virtual void InitialiseDefaults() = 0;
    // 0 to 10, fixed by the concrete class.
    virtual std::int16_t GetHardwareType() const = 0;

    virtual void SetSerialNumber(std::uint16_t serialNumber) = 0;
    virtual std::uint16_t GetSerialNumber() const = 0;
    // CAN ids of the hardware record; 0 when the type has none.
    virtual std::int32_t GetCanIdCount() const = 0;
    virtual std::string GetHardwareName() const = 0;
    virtual void SetCanBus(std::uint16_t bus) = 0;
    virtual std::uint16_t GetCanBus() const = 0;
    virtual void SetBaseAddress(std::uint32_t address) = 0;
    virtual std::uint32_t GetBaseAddress() const = 0;
    virtual void SetDiagnosticChannel(std::int16_t channelId) = 0;
    virtual std::int16_t GetDiagnosticChannel() const = 0;
    // "Name (HW serial)"; see the implementation for the exact spacing.
    virtual std::string GetDescription() const = 0;
    // "Name (HW)", or "(HW)" without a name: how device lists show the device.
    std::string GetDisplayText() const;
    virtual const std::string& GetName() const = 0;
    virtual void SetName(const std::string& name) = 0;
    virtual CDeviceConfig* GetConfig() = 0;
    virtual const CDeviceConfig* GetConfig() const = 0;
    // Binds this device and, recursively, every slave to the configuration.
    virtual void SetConfig(CDeviceConfig* config) = 0;
    // 0 for the root; slaves numbered from the parent's number plus 1 in list
    // order, but from the parent's number itself under the KVR logger.
    virtual std::int16_t GetTreePosition() const = 0;
    // 1-based place among the devices of the listed hardware types on the
    // way from the root; see the implementation.
    virtual std::uint16_t GetOrdinalAmongTypes(const std::vector<std::int16_t>& types) const = 0;
    // 1-based place among the parent's slaves of the listed hardware types;
    // without a parent 1 when the device's own type is listed. 0 for a
    // device of a type not listed.
    std::uint16_t GetIndexAmongTypes(const std::vector<std::int16_t>& types) const;
    virtual bool IsDashLoggerType() const = 0;
    virtual bool IsExpanderType() const = 0;
    virtual IQuarnDevice* GetParent() const = 0;
    virtual void SetParent(IQuarnDevice* parent) = 0;
    // The record of the device's hardware type, or null.
    virtual const HardwareTypeInfo* GetHardwareInfo() const = 0;
    // Channels a device's diagnostic channel is chosen from.
    virtual std::vector<std::int16_t> GetDiagnosticChannelIds() const = 0;
    // Default channels of the internal sensors of one key, from the hardware record.
    virtual std::vector<std::int16_t> GetInternalChannelIds(std::int32_t key) const = 0;
    // Devices in the subtree rooted here, this one included.
    virtual std::int32_t CountDevices() const = 0;
    // Deep equality; false for a device of another class.
    virtual bool IsEqual(const IQuarnDevice* other) const = 0;
    // Deep assignment from a device of the same class; anything else (this
    // device included) leaves the device unchanged. Returns this device.
    virtual IQuarnDevice* Assign(const IQuarnDevice* other) = 0;
    // Walks the visitor through the device, its pins, then its slaves.
    virtual bool Accept(CBaseGexnetVisitor& visitor) = 0;

protected:
    explicit IQuarnDevice(const std::string& id = qrn::NewObjectId()) : qrn::CPersistent<std::string>(id) {}
    ~IQuarnDevice() override = default;
};

// Devices in archives are created by class name through the device factory
// of the KVR logger, whatever the configuration's device kind.
template <>
struct qrn::CPersistenceTraits<IQuarnDevice> {
    using Product = IQuarnDevice;
    static std::string InterfaceName() { return "IQuarnDevice"; }
    static Product* CreateByName(const std::string& className, const std::string& id);
    static void Destroy(Product* object) { object->Destroy(); }
};

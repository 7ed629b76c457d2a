#pragma once

#include "device/device_pin.h"

#include <cstdint>
#include <istream>
#include <ostream>

struct HardwareTypeInfo;

// The part every pin class shares: the device the pin belongs to (not
// owned), whether the user is offered the pin, and the pin's index among the
// device's pins of its kind.
class CDevicePinBase : public virtual IDevicePin {
public:
    IQuarnDevice* GetDevice() const override { return m_device; }
    void SetDevice(IQuarnDevice* device) override { m_device = device; }
    void SetIsVisible(bool visible) override { m_visible = visible; }
    bool GetIsVisible() const override { return m_visible; }
    std::uint16_t GetIndex() const override { return m_index; }

protected:
    CDevicePinBase() = default;
    CDevicePinBase(IQuarnDevice* device, std::uint16_t index) : m_device(device), m_index(index) {}
    CDevicePinBase(const CDevicePinBase& other);
    ~CDevicePinBase() override = default;

    // Device, visible flag and index.
    void CopyCommon(const CDevicePinBase& other);
    // Same visible flag and index; the device is not compared.
    bool IsEqualCommon(const CDevicePinBase& other) const;
    // The device as a pointer record, visible as a byte, index as uint16. A
    // version-1 body of an RQV3 pin has its index renumbered (25 -> 27,
    // 26 -> 25, 27 -> 26): that hardware's pin table changed order.
    void LoadCommon(std::istream& stream, int version);
    void SaveCommon(std::ostream& stream, int version);

    // The record of the device's hardware type, or null.
    const HardwareTypeInfo* DeviceHardware() const;

private:
    IQuarnDevice* m_device = nullptr;
    bool m_visible = true;
    std::uint16_t m_index = 0;
};

#pragma once

#include "device/quarn_device.h"

#include <cstdint>
#include <vector>

// The peripherals side of a main unit: owns the slave devices on its CAN
// buses and keeps each bus's base CAN id (six entries whatever the bus
// count). Shares the device's IQuarnDevice part.
class ISlaveDevicesMgr : public virtual IQuarnDevice {
public:
    static constexpr int kBusTableSize = 6;
    static constexpr std::int16_t kDefaultBusBaseId = 0x600;

    virtual bool IsSlaveManager() const = 0;
    virtual bool HasSlaves() const = 0;
    virtual std::vector<IQuarnDevice*>& GetSlaves() = 0;
    virtual const std::vector<IQuarnDevice*>& GetSlaves() const = 0;
    // Appends the device and takes ownership; null is ignored.
    virtual void AddSlave(IQuarnDevice* device) = 0;
    // Removes the device from the list and destroys it; a device that is
    // not listed is left alone.
    virtual void RemoveSlave(IQuarnDevice* device) = 0;
    // Index in the slave list, or -1.
    virtual std::int32_t IndexOfSlave(const IQuarnDevice* device) const = 0;
    // Buses 0 to 5; another bus raises std::out_of_range.
    virtual void SetBusBaseId(std::uint16_t bus, std::int16_t baseId) = 0;
    virtual std::int16_t GetBusBaseId(std::uint16_t bus) const = 0;
    // All six entries back to 0x600; returns the table.
    virtual const std::vector<std::int16_t>& ResetBusBaseIds() = 0;
    virtual std::int16_t GetBusCount() const = 0;
    // CAN ids above a bus's base id that the bus's peripherals may take.
    virtual std::int16_t GetBusIdSpan() const = 0;
    virtual std::vector<std::int16_t> GetBusBaseIds() const = 0;

protected:
    ~ISlaveDevicesMgr() override = default;
};

#pragma once

#include "device/quarn_device.h"

#include <cstdint>
#include <string>
#include <vector>

// The settings every device carries (parent, configuration, serial number,
// base address, CAN bus, diagnostic channel, name) and the IQuarnDevice
// operations that read them or derive a value from the hardware type. The
// concrete device supplies the hardware type and everything else.
class CQuarnDeviceImpl : public virtual IQuarnDevice {
public:
    void SetSerialNumber(std::uint16_t serialNumber) override;
    std::uint16_t GetSerialNumber() const override;
    std::int32_t GetCanIdCount() const override;
    std::string GetHardwareName() const override;
    void SetCanBus(std::uint16_t bus) override;
    std::uint16_t GetCanBus() const override;
    void SetBaseAddress(std::uint32_t address) override;
    std::uint32_t GetBaseAddress() const override;
    void SetDiagnosticChannel(std::int16_t channelId) override;
    std::int16_t GetDiagnosticChannel() const override;
    // The name, a blank when it is not empty, "(", the hardware name, a
    // blank, the serial number unless it is 0, ")": "Front (RQV3 1234)",
    // "(RQV3 )".
    std::string GetDescription() const override;
    const std::string& GetName() const override;
    void SetName(const std::string& name) override;
    CDeviceConfig* GetConfig() override;
    const CDeviceConfig* GetConfig() const override;
    void SetConfig(CDeviceConfig* config) override;
    std::int16_t GetTreePosition() const override;
    std::uint16_t GetOrdinalAmongTypes(const std::vector<std::int16_t>& types) const override;
    bool IsDashLoggerType() const override;
    bool IsExpanderType() const override;
    IQuarnDevice* GetParent() const override;
    void SetParent(IQuarnDevice* parent) override;
    const HardwareTypeInfo* GetHardwareInfo() const override;
    std::vector<std::int16_t> GetDiagnosticChannelIds() const override;
    std::vector<std::int16_t> GetInternalChannelIds(std::int32_t key) const override;
    std::int32_t CountDevices() const override;

    using IQuarnDevice::Assign;
    using IQuarnDevice::IsEqual;

protected:
    CQuarnDeviceImpl() = default;
    // A device built for a configuration below parent (null for a main unit).
    CQuarnDeviceImpl(CDeviceConfig* config, IQuarnDevice* parent);
    // Copies all seven settings.
    CQuarnDeviceImpl(const CQuarnDeviceImpl& other);
    ~CQuarnDeviceImpl() override = default;

    // The settings that describe the device itself are equal: serial number,
    // CAN bus, diagnostic channel, name and base address. Parent and
    // configuration place the device in a tree and are not compared.
    bool IsEqual(const CQuarnDeviceImpl& other) const;
    // Copies those five settings; parent and configuration stay, so the
    // device keeps its place in its own tree.
    void Assign(const CQuarnDeviceImpl& other);

private:
    IQuarnDevice* m_parent = nullptr;   // not owned
    CDeviceConfig* m_config = nullptr;  // not owned
    std::uint16_t m_serialNumber = 0;
    std::uint32_t m_baseAddress = 0;
    std::uint16_t m_canBus = 0;
    std::int16_t m_diagnosticChannel = 0;
    std::string m_name;
};

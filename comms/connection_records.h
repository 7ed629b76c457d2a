#pragma once

#include "comms/comms_factory.h"
#include "comms/ip_discovery.h"
#include "device/connection_types.h"

#include <cstdint>
#include <memory>
#include <string>

// "CAN (via Quarn QCB)", "USB or Secondary CAN", "Serial", "IP (Ethernet)";
// "<UNKNOWN>" for any other value.
std::string GetConnectionTypeName(int type);

// One way of reaching the logger, named by the user.
class CDeviceConnectionInfo {
public:
    virtual ~CDeviceConnectionInfo() = default;

    eCONNECTION_TYPES GetType() const { return m_type; }
    // 8-bit text.
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    // Where the record stands in the machine-wide list it was read from; -1
    // for the user's own. Copies keep it, so that a saved list leaves the
    // machine's records where they are.
    int GetMachineIndex() const { return m_machineIndex; }
    void SetMachineIndex(int index) { m_machineIndex = index; }

    virtual std::unique_ptr<CDeviceConnectionInfo> Clone() const = 0;
    // The text shown beside the name.
    virtual std::string GetDescription() const = 0;

protected:
    CDeviceConnectionInfo(eCONNECTION_TYPES type, std::string name);
    CDeviceConnectionInfo(const CDeviceConnectionInfo&) = default;
    CDeviceConnectionInfo& operator=(const CDeviceConnectionInfo&) = default;

private:
    eCONNECTION_TYPES m_type;
    std::string m_name;
    int m_machineIndex = -1;
};

// The logger at a known CAN device slot, through the USB-to-CAN interface
// or a CAN interface cable: the default CAN connection (type 0) or the
// auxiliary one (type 1).
class CCANDeviceConnectionInfo : public CDeviceConnectionInfo {
public:
    // Without a name the type name is taken.
    explicit CCANDeviceConnectionInfo(bool defaultCan, const std::string* name = nullptr);
    CCANDeviceConnectionInfo(const CCANDeviceConnectionInfo&) = default;

    int GetCanSlot() const { return GetType() == CONNECTION_TYPE_USB ? 8 : 7; }
    std::unique_ptr<CDeviceConnectionInfo> Clone() const override;
    // "USB/CAN 0x%03X,0x%03X" with the slot's identifiers.
    std::string GetDescription() const override;
};

// The logger found on the network by its serial number.
class CIPDeviceConnectionInfo : public CDeviceConnectionInfo {
public:
    explicit CIPDeviceConnectionInfo(const std::string* name = nullptr);
    CIPDeviceConnectionInfo(const CIPDeviceConnectionInfo&) = default;

    std::uint16_t GetSerialNumber() const { return m_serialNumber; }
    void SetSerialNumber(std::uint16_t serial) { m_serialNumber = serial; }
    void Assign(const CIPDeviceConnectionInfo& other) { *this = other; }

    std::unique_ptr<CDeviceConnectionInfo> Clone() const override;
    // "IP to Device %u" with the serial number.
    std::string GetDescription() const override;

private:
    std::uint16_t m_serialNumber = 0;
};

// Appends the logger's service type and searches by the record's serial
// number. The flag is not used.
void BuildDeviceServiceTypes(const CIPDeviceConnectionInfo& record, bool flag, CIPDiscoverySettings& settings);

// The factory settings of a connection as the logger's device comms uses
// them, before any tuning from the discovered device.
CCommsFactorySettings BuildConnectionFactorySettings(const CDeviceConnectionInfo& record, bool allowShortReplies);

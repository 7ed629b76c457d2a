#pragma once

#include <cstdint>
#include <string>

// The USB-CAN interface manager as the discovery engine drives it. The
// manager lives in the bridge's own folder, which installs its maker here;
// until it does, CreateManager makes none and QCB discovery stays off, which
// the engine treats as a manager that could not be made.
namespace QCB::Manager {

// What the sink hands out for one announced interface or device; the caller
// keeps it and gives it back to update or remove the announcement.
class Record {
public:
    virtual ~Record() = default;
};

// What the manager's CAN-side discoveries report to the engine about the
// interfaces and the CAN devices behind them. Any thread may call; the
// announcing and withdrawing calls return once the engine has done so.
class IDiscovery {
public:
    virtual Record* AddGatewayRecord(std::uint8_t bitrate, std::uint16_t port, std::int32_t interfaceNumber,
                                     const std::string& description) = 0;
    virtual Record* AddDeviceRecord(std::uint8_t bitrate, std::uint16_t port, std::uint8_t deviceType,
                                    std::uint16_t serial, std::uint8_t commsVersion, std::uint16_t requestBase,
                                    std::uint16_t responseBase, std::int32_t interfaceNumber) = 0;
    // A null record is ignored.
    virtual void UpdateRecord(Record* record, std::uint8_t commsVersion, std::uint16_t requestBase,
                              std::uint16_t responseBase) = 0;
    // Withdraws and frees the record; a null record is ignored.
    virtual void RemoveRecord(Record* record) = 0;
    virtual ~IDiscovery() = default;
};

class IManager {
public:
    // Stops the manager's threads, releases its interfaces and ends it.
    virtual void Release() = 0;

protected:
    virtual ~IManager() = default;
};

using CreateManagerFunction = IManager* (*)(IDiscovery* discovery, std::uint8_t bitrate);

// Null when no manager can be made.
IManager* CreateManager(IDiscovery* discovery, std::uint8_t bitrate);
// Where CreateManager takes its managers from; null restores the default.
void SetCreateManagerFunction(CreateManagerFunction function);

// The CAN bit rate a bitrate code stands for, in kbit/s as announced.
int CanBitrateToKbaud(std::uint8_t code);

} // namespace QCB::Manager

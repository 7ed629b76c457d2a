#pragma once

#include "comms/connection_manager.h"
#include "comms/connection_records.h"
#include "tests/comms/fake_discovery.h"

#include <memory>

namespace kvrtest {

// A connection that is neither CAN nor IP, as a serial one would be.
class SerialConnection : public CDeviceConnectionInfo {
public:
    SerialConnection() : CDeviceConnectionInfo(CONNECTION_TYPE_SERIAL, "Serial") {}
    std::unique_ptr<CDeviceConnectionInfo> Clone() const override { return std::make_unique<SerialConnection>(); }
    std::string GetDescription() const override { return "Serial"; }
};

// The program's connection list and discovery in the test's hands, for its
// lifetime. Without a connection the list is empty.
class ConnectionSetup {
public:
    ConnectionSetup() { m_previous = SetDeviceConnectionMgr(&manager); }
    ~ConnectionSetup() { SetDeviceConnectionMgr(m_previous); }

    // The logger 4321 on the network at that address.
    void UseIp(const char* address = "127.0.0.1", std::uint16_t serial = 4321)
    {
        auto record = std::make_unique<CIPDeviceConnectionInfo>();
        record->SetSerialNumber(serial);
        manager.Clear();
        manager.Add(std::move(record));
        manager.SetCurrentIndex(0);
        discovery.devices = {Ipv4Device(address, 50000, std::to_string(serial))};
    }
    void UseSerial()
    {
        manager.Clear();
        manager.Add(std::make_unique<SerialConnection>());
        manager.SetCurrentIndex(0);
    }
    void UseNone()
    {
        manager.Clear();
        manager.SetCurrentIndex(-1);
    }

    CDeviceConnectionMgr manager;
    FakeDiscovery discovery;

private:
    CDeviceConnectionMgr* m_previous = nullptr;
};

} // namespace kvrtest

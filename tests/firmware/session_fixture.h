#pragma once

#include "comms/connection_manager.h"
#include "comms/connection_records.h"
#include "tests/comms/fake_discovery.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <string>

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

    // The logger 4321 on the network at that IPv6 address (the tools find
    // the logger over IPv6 only).
    void UseIp(const char* address = "::1", std::uint16_t serial = 4321)
    {
        auto record = std::make_unique<CIPDeviceConnectionInfo>();
        record->SetSerialNumber(serial);
        manager.Clear();
        manager.Add(std::move(record));
        manager.SetCurrentIndex(0);
        discovery.devices = {Ipv6Device(address, 50000, 0, std::to_string(serial))};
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

// The private files of a session go to $XDG_RUNTIME_DIR; each test gets its
// own, so that what is left behind can be seen.
class RuntimeFolder {
public:
    RuntimeFolder()
    {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        m_hadOld = old != nullptr;
        if (old)
            m_old = old;
        setenv("XDG_RUNTIME_DIR", m_folder.path().toUtf8().constData(), 1);
    }
    ~RuntimeFolder()
    {
        if (m_hadOld)
            setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    QStringList Files() const { return QDir(m_folder.path()).entryList(QDir::Files); }
    std::string Path() const { return m_folder.path().toStdString(); }

private:
    QTemporaryDir m_folder;
    bool m_hadOld = false;
    std::string m_old;
};

} // namespace kvrtest

#pragma once

#include "service/common/ref_counted.h"
#include "service/process/command_line.h"
#include "service/process/instance_lock.h"

#include <QCoreApplication>
#include <QString>

#include <atomic>
#include <memory>

namespace qrn {

class CDiscoveryMessageWindow;
class CShutdownMonitor;
namespace bus {
class CBusConnection;
class CDiscoveryBusHost;
}

// The service process: reads the command line, registers, or runs on its bus
// until stopped. One copy per bus: the bus name, asked for without queueing,
// and a lock file in the runtime folder, both freed when the process dies.
class CDiscoveryService {
public:
    static constexpr int kInstanceTries = 3;

    CDiscoveryService();
    ~CDiscoveryService();
    CDiscoveryService(const CDiscoveryService&) = delete;
    CDiscoveryService& operator=(const CDiscoveryService&) = delete;

    // The whole run; its result is the process's exit status.
    int Run(int& argc, char** argv);

    // True when another copy still holds the name or the lock after all
    // tries, a second apart (the message has then been shown), or the bus
    // refuses the name.
    bool CheckSingleInstance(int tries);
    // True when the name or the lock could not be had.
    bool TryLockInstance();

    bool PreMessageLoop();
    bool PostMessageLoop();

private:
    int RunOnBus(QCoreApplication& application);
    void ShowError(const QString& caption, const QString& text) const;

    RunMode m_mode = RunMode::Session;
    bool m_windowed = false;
    std::unique_ptr<bus::CBusConnection> m_bus; // until the host takes it
    CInstanceLock m_instanceLock;
    bool m_nameOwned = false;
    std::atomic<bool> m_busLost{false}; // set from the bus host's thread
    QString m_refusal;
    std::unique_ptr<CDiscoveryMessageWindow> m_window;
    std::unique_ptr<CShutdownMonitor> m_monitor;
    std::unique_ptr<bus::CDiscoveryBusHost> m_busHost;
};

} // namespace qrn

#pragma once

#include <cstdint>

// How the firmware loaders wait for a device: let the program process its
// pending messages, sleep, and tell the time the sleeps move. Tests install
// their own so that nothing waits for real.
class IFirmwareWaits {
public:
    virtual ~IFirmwareWaits() = default;
    virtual void ProcessMessages() = 0;
    virtual void Sleep(int milliseconds) = 0;
    // The tick count (ms) a wait measures itself by; the steady clock's
    // unless the waits keep their own.
    virtual std::int64_t Ticks();
};

// The program's: the application's event loop and the thread's sleep.
class CProgramFirmwareWaits : public IFirmwareWaits {
public:
    void ProcessMessages() override;
    void Sleep(int milliseconds) override;
};

// The installed waits, else a CProgramFirmwareWaits.
IFirmwareWaits& GetFirmwareWaits();
// Installs waits (not owned; null brings back the program's) and returns the
// previous ones.
IFirmwareWaits* SetFirmwareWaits(IFirmwareWaits* waits);

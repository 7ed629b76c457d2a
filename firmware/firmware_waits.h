#pragma once

// How the firmware loaders wait for a device: let the program process its
// pending messages, and sleep. Tests install their own so that nothing
// waits for real.
class IFirmwareWaits {
public:
    virtual ~IFirmwareWaits() = default;
    virtual void ProcessMessages() = 0;
    virtual void Sleep(int milliseconds) = 0;
};

// The installed waits, else the program's (the application's event loop and
// the thread's sleep).
IFirmwareWaits& GetFirmwareWaits();
// Installs waits (not owned; null brings back the program's) and returns the
// previous ones.
IFirmwareWaits* SetFirmwareWaits(IFirmwareWaits* waits);

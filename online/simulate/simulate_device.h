#pragma once

#include "online/live_device.h"
#include "online/simulate/scope_read_thread.h"

#include <Qt>

#include <cstdint>
#include <functional>

// What a simulation window takes from outside the program, from its
// creator: what its live session reads through, the keyboard state and the
// oscilloscope's clock. Empty members are the connected logger's and the
// system's; tests give a simulated logger.
struct SimulateDevice : LiveDevice {
    std::function<Qt::KeyboardModifiers()> KeyState;
    ScopeClock Scope;
};

// The connected logger read with a progress window, a comms object that
// remembers its identity and never asks, real waits, the system's clock and
// keyboard.
SimulateDevice LoggerSimulateDevice();
// The device with its empty members the logger's.
SimulateDevice CompleteSimulateDevice(SimulateDevice device);

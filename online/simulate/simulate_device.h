#pragma once

#include "online/live_device.h"

#include <Qt>

#include <cstdint>
#include <functional>

// What a new simulation window takes from outside the program: what its
// live session reads through, and the keyboard state. The program runs on
// the defaults; tests of windows that open a simulation window themselves
// (the main window's) put a simulated logger in their place.
struct SimulateDevice : LiveDevice {
    std::function<Qt::KeyboardModifiers()> KeyState;
};

// The connected logger read with a progress window, a comms object that
// remembers its identity and never asks, real waits, the system's clock and
// keyboard.
SimulateDevice LoggerSimulateDevice();
// What new windows use: the logger unless a test has set another.
const SimulateDevice& CurrentSimulateDevice();
// Empty members mean the logger's; returns the device it replaces.
SimulateDevice SetSimulateDevice(SimulateDevice device);

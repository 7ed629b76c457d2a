/*
 * Bundles the functions through which a simulation window reaches the device, the clock and the
 * keyboard. LoggerSimulateDevice supplies the real ones, and CompleteSimulateDevice copies in only
 * those the caller left empty, so one source can be replaced alone.
 */
#include "online/simulate/simulate_device.h"

#include "comms/dash_comms.h"
#include "online/windows/online_config_reader.h"

#include <QGuiApplication>

#include <chrono>
#include <utility>

SimulateDevice LoggerSimulateDevice()
{
    SimulateDevice device;
    device.Reader = LoggerConfigReader();
    // Only the identity bit: the window's timer must never wait on a
    // connection window.
    device.Comms = [](const std::set<eHALT_REASON>&) {
        // The halt reasons passed by the caller are ignored; the comms object gets an empty set.
        return std::make_unique<CDashComms>(kDashCommsRememberIdentity, nullptr, std::set<eHALT_REASON> {});
    };
    device.TickCount = [] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    };
    device.KeyState = [] { return QGuiApplication::queryKeyboardModifiers(); };
    return device;
}

SimulateDevice CompleteSimulateDevice(SimulateDevice device)
{
    SimulateDevice logger = LoggerSimulateDevice();
    if (!device.Reader)
        device.Reader = std::move(logger.Reader);
    if (!device.Comms)
        device.Comms = std::move(logger.Comms);
    if (!device.TickCount)
        device.TickCount = std::move(logger.TickCount);
    if (!device.KeyState)
        device.KeyState = std::move(logger.KeyState);
    // LoggerSimulateDevice does not fill Scope, so its two functions are completed separately from
    // the system clock.
    device.Scope = CompleteScopeClock(std::move(device.Scope));
    return device;
}

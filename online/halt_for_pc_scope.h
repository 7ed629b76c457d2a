#pragma once

#include "comms/device_comms.h"

#include <exception>

// Halts the logger for the PC for the life of the scope and lets it run again
// on every way out, a failed transfer included. A failed resume is reported
// unless another failure is already on its way out.
class CHaltForPcScope {
public:
    explicit CHaltForPcScope(CDeviceComms& comms) : m_comms(comms), m_failures(std::uncaught_exceptions())
    {
        comms.IgnoreHaltReason(PC_REQUEST);
        try {
            comms.SetHaltCommand();
        } catch (...) {
            Resume();
            throw;
        }
    }
    ~CHaltForPcScope() noexcept(false)
    {
        if (std::uncaught_exceptions() > m_failures)
            Resume();
        else
            m_comms.ClearHaltCommand();
    }
    CHaltForPcScope(const CHaltForPcScope&) = delete;
    CHaltForPcScope& operator=(const CHaltForPcScope&) = delete;

private:
    void Resume() noexcept
    {
        try {
            m_comms.ClearHaltCommand();
        } catch (...) {
        }
    }

    CDeviceComms& m_comms;
    int m_failures;
};

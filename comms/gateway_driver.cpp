#include "comms/gateway_driver.h"

void CGatewayDriverBase::Release()
{
    delete this;
}

int CGatewayDriverBase::GetExtraTimeout()
{
    return m_timeouts.empty() ? 0 : m_timeouts.back();
}

void CGatewayDriverBase::ClearTimeouts()
{
    m_timeouts.clear();
}

void CGatewayDriverBase::PushTimeoutEntry(int milliseconds)
{
    m_timeouts.push_back(milliseconds);
}

int CGatewayDriverBase::PopTimeoutEntry()
{
    const int value = GetExtraTimeout();
    if (!m_timeouts.empty())
        m_timeouts.pop_back();
    return value;
}

CGatewayDriverTimeoutOverride::CGatewayDriverTimeoutOverride(IGatewayDriver* driver, int milliseconds)
    : m_driver(driver)
{
    if (m_driver)
        m_driver->PushTimeout(milliseconds);
}

CGatewayDriverTimeoutOverride::~CGatewayDriverTimeoutOverride()
{
    if (m_driver) {
        try {
            m_driver->PopTimeout();
        } catch (...) {
            // A failed link is reported by the next operation.
        }
    }
}

void CloseAndReleaseDriver(IGatewayDriver* driver)
{
    if (!driver)
        return;
    try {
        driver->Close();
    } catch (...) {
    }
    driver->Release();
}

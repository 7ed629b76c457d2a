/*
 * Holds the state that the socket drivers share. The read limit is a stored sum of base and extra
 * time-outs, so each change to the time-out entries must be followed by a new calculation here.
 * Failures leave through Raise, which gives them one common kind.
 */
#include "comms/ip_base_driver.h"

#include "comms/commsexception.h"

#include <cstring>

// The base time-out comes as an argument because GetBaseTimeout is pure virtual and cannot be
// called during construction.
CIpBaseDriver::CIpBaseDriver(const CEthernetDevice& device, int baseTimeoutMs)
    : m_device(device)
    , m_winsock(std::make_unique<CWSAWrapper>())
    , m_readTimeLimit(static_cast<std::uint32_t>(baseTimeoutMs))
{
    m_winsock->Startup();
}

void CIpBaseDriver::PushTimeout(int milliseconds)
{
    PushTimeoutEntry(milliseconds);
    RecomputeReadTimeLimit();
}

int CIpBaseDriver::PopTimeout()
{
    const int value = PopTimeoutEntry();
    RecomputeReadTimeLimit();
    return value;
}

void CIpBaseDriver::ClearTimeouts()
{
    CGatewayDriverBase::ClearTimeouts();
    m_readTimeLimit = static_cast<std::uint32_t>(GetBaseTimeout());
}

void CIpBaseDriver::RecomputeReadTimeLimit()
{
    m_readTimeLimit = static_cast<std::uint32_t>(GetBaseTimeout() + GetExtraTimeout());
}

void CIpBaseDriver::SetState(int state)
{
    m_state.store(state);
}

int CIpBaseDriver::GetState() const
{
    return m_state.load();
}

timeval CIpBaseDriver::MsToTimeval(std::uint32_t milliseconds)
{
    timeval value{};
    value.tv_sec = static_cast<time_t>(milliseconds / 1000);
    // 1500 ms becomes 1 s and 500000 µs, so tv_usec stays below one million.
    value.tv_usec = static_cast<suseconds_t>((milliseconds % 1000) * 1000);
    return value;
}

void CIpBaseDriver::SetDescription(const char* text)
{
    // Null gives an empty description; longer text is cut at 511 bytes.
    m_description = text ? std::string(text, strnlen(text, 511)) : std::string();
}

void CIpBaseDriver::ResolveDeviceAgain() const
{
    GetIpDeviceDiscoveryManager().ResolveMatching(m_device.GetSerialNumberText());
}

void CIpBaseDriver::Raise(int code, const std::string& message)
{
    throw CCommsException(kIpDriverKind, code, message);
}

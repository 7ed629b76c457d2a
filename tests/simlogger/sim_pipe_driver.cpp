/*
 * Joins the gateway driver interface to a simulated logger in the same process. Write hands bytes
 * to the logger and Read takes its replies, moving the logger's clock where a real link would
 * wait. The time-outs pushed and popped set how far that is.
 */
#include "tests/simlogger/sim_pipe_driver.h"

#include "comms/commsexception.h"

namespace simlogger {

SimPipeDriver::SimPipeDriver(SimLogger& logger, int baseTimeoutMs)
    : m_logger(logger)
    , m_baseTimeout(baseTimeoutMs)
    , m_readTimeLimit(baseTimeoutMs)
{
}

// Opening again also mends a link broken by BreakLink.
bool SimPipeDriver::Open()
{
    ++m_opens;
    m_broken = false;
    m_open = true;
    return true;
}

void SimPipeDriver::Flush()
{
    ++m_flushes;
    m_logger.DiscardOutput();
}

void SimPipeDriver::Read(int count, std::uint8_t* buffer, int& received)
{
    // Set first, so a throw or an early return reports no bytes.
    received = 0;
    if (m_broken) {
        m_open = false;
        throw CCommsException(3, static_cast<int>(0x80000002u), "Unable to read data from the USB device");
    }
    if (!m_open || count <= 0)
        return;
    const auto wanted = static_cast<std::size_t>(count);
    std::size_t got = m_logger.Transmit(buffer, wanted);
    // The clock moves once at most; what is still lacking then shows as a short count, not an
    // exception.
    if (got < wanted) {
        m_logger.AdvanceTime(m_readTimeLimit);
        got += m_logger.Transmit(buffer + got, wanted - got);
    }
    received = static_cast<int>(got);
}

void SimPipeDriver::Write(int count, const std::uint8_t* data)
{
    if (m_broken) {
        m_open = false;
        throw CCommsException(3, static_cast<int>(0x80000003u), "Unable to write data to the USB device");
    }
    if (!m_open || count <= 0)
        return;
    m_logger.Receive(data, static_cast<std::size_t>(count));
}

void SimPipeDriver::PushTimeout(int milliseconds)
{
    PushTimeoutEntry(milliseconds);
    // A base of 500 with 2000 extra gives 2500 ms.
    m_readTimeLimit = m_baseTimeout + GetExtraTimeout();
}

int SimPipeDriver::PopTimeout()
{
    const int value = PopTimeoutEntry();
    m_readTimeLimit = m_baseTimeout + GetExtraTimeout();
    return value;
}

void SimPipeDriver::ClearTimeouts()
{
    CGatewayDriverBase::ClearTimeouts();
    m_readTimeLimit = m_baseTimeout;
}

} // namespace simlogger

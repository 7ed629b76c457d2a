/*
 * Holds the block sizes, their maxima and the retry count that the transports derived from it work
 * with.
 */
#include "comms/comms_protocol.h"

CCommsAbortException::CCommsAbortException()
    : Exception("Operation cancelled by user")
{
}

CCommsAbortException::CCommsAbortException(const std::string& message)
    : Exception(message)
{
}

CTransportComms::CTransportComms()
{
    // Overrides in a derived transport do not run from here, so one with other limits must set
    // them itself.
    CTransportComms::SetMaxWriteBlockSize(512);
    CTransportComms::SetMaxReadBlockSize(1024);
}

void CTransportComms::SetMaxWriteBlockSize(int size)
{
    m_maxWriteBlockSize = size;
    // A new maximum also replaces the chosen block size, so set the maximum first.
    m_writeBlockSize = size;
}

void CTransportComms::SetMaxReadBlockSize(int size)
{
    m_maxReadBlockSize = size;
    m_readBlockSize = size;
}

void CTransportComms::SetWriteBlockSize(int size)
{
    m_writeBlockSize = (size > 0 && size <= m_maxWriteBlockSize) ? size : m_maxWriteBlockSize;
}

void CTransportComms::SetReadBlockSize(int size)
{
    m_readBlockSize = (size > 0 && size <= m_maxReadBlockSize) ? size : m_maxReadBlockSize;
}

void CTransportComms::SetRetries(int retries)
{
    m_Retries = retries < 0 ? m_DefaultRetries : retries;
}

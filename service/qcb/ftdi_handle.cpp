#include "service/qcb/ftdi_handle.h"

#include <algorithm>
#include <set>

namespace USB::FTDI {

namespace {

std::mutex g_openLock;
std::multiset<std::uint32_t> g_open; // guarded by g_openLock

void MarkOpen(std::uint32_t locationId)
{
    std::lock_guard hold(g_openLock);
    g_open.insert(locationId);
}

void MarkClosed(std::uint32_t locationId)
{
    std::lock_guard hold(g_openLock);
    const auto found = g_open.find(locationId);
    if (found != g_open.end())
        g_open.erase(found);
}

} // namespace

bool IsOpenHere(std::uint32_t locationId)
{
    std::lock_guard hold(g_openLock);
    return g_open.count(locationId) != 0;
}

CHandle::CHandle(std::uint32_t locationId, detail::ftdi_context* context)
    : m_locationId(locationId), m_context(context)
{
    m_context->usb_read_timeout = kUsbReadTimeoutMs;
    m_context->usb_write_timeout = kUsbWriteTimeoutMs;
    MarkOpen(locationId);
}

CHandle::~CHandle()
{
    std::lock_guard read(m_readLock);
    std::lock_guard write(m_writeLock);
    // Freeing the context closes the device when Close did not.
    detail::Bound().ftdi_free(m_context);
    if (!m_closed)
        MarkClosed(m_locationId);
}

std::int32_t CHandle::Read(std::uint8_t* buffer, std::int32_t length)
{
    std::lock_guard hold(m_readLock);
    std::int32_t got = 0;
    // Each bulk read returns within the short time-out, with or without data.
    while (got < length) {
        if (m_closing.load())
            return kIoError;
        const int n = detail::Bound().ftdi_read_data(m_context, buffer + got, length - got);
        if (n < 0)
            return kIoError;
        got += n;
    }
    return got;
}

std::int32_t CHandle::ReadWithin(std::uint8_t* buffer, std::int32_t length, std::chrono::milliseconds wait)
{
    std::lock_guard hold(m_readLock);
    if (m_closing.load())
        return kIoError;
    // The bulk time-out is read at each transfer: this one's, then the
    // usual one back for Read.
    const int waitMs = int(std::clamp<std::chrono::milliseconds::rep>(wait.count(), 1, kUsbReadTimeoutMs));
    m_context->usb_read_timeout = waitMs;
    const int n = detail::Bound().ftdi_read_data(m_context, buffer, length);
    m_context->usb_read_timeout = kUsbReadTimeoutMs;
    if (n == kTimedOut)
        return 0;
    return n < 0 ? kIoError : n;
}

std::int32_t CHandle::Write(const std::uint8_t* buffer, std::int32_t length)
{
    std::lock_guard hold(m_writeLock);
    if (m_closing.load() || m_writeFailed)
        return kIoError;
    const int n = detail::Bound().ftdi_write_data(m_context, buffer, length);
    if (n < 0) {
        m_writeFailed = true;
        return kIoError;
    }
    return n;
}

void CHandle::Close()
{
    if (m_closing.exchange(true))
        return;
    // A blocked transfer ends at its short time-out once it sees the flag;
    // the library's buffers are purged only when no transfer uses them.
    std::lock_guard read(m_readLock);
    std::lock_guard write(m_writeLock);
    detail::Bound().ftdi_usb_purge_buffers(m_context);
    detail::Bound().ftdi_usb_close(m_context);
    m_closed = true;
    MarkClosed(m_locationId);
}

} // namespace USB::FTDI

/*
 * Plays a fixed byte script to code that reads from an interface handle and counts what that code
 * writes. Give appends to m_input, the reads advance m_position through it, and Close wakes
 * blocked readers and makes later reads and writes fail. One mutex guards all changing state, so a
 * test thread can feed bytes while another is reading.
 */
#pragma once

#include "service/qcb/ftdi_device_access.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace qrntest::qcb {

// An interface handle that takes every write and reads the bytes it is
// given; once they are used up a read fails, unless told to wait for more
// (then it waits until Close).
class CScriptedHandle : public USB::FTDI::IHandle {
public:
    explicit CScriptedHandle(bool waitForMore = false) : m_waitForMore(waitForMore) {}

    void Give(const std::uint8_t* data, std::size_t length)
    {
        {
            std::lock_guard hold(m_lock);
            m_input.insert(m_input.end(), data, data + length);
        }
        m_changed.notify_all();
    }
    // A read waits for bytes that were never given.
    bool Starved()
    {
        std::lock_guard hold(m_lock);
        return m_starved;
    }
    std::size_t Written()
    {
        std::lock_guard hold(m_lock);
        return m_written;
    }

    std::int32_t Read(std::uint8_t* buffer, std::int32_t length) override
    {
        std::unique_lock hold(m_lock);
        // With 10 bytes given, 8 consumed and 4 wanted, the 2 left are too few and the reader
        // counts as starved until the wait ends.
        m_starved = m_waitForMore && m_input.size() - m_position < std::size_t(length);
        m_changed.wait(hold, [&] {
            return m_closed || !m_waitForMore || m_input.size() - m_position >= std::size_t(length);
        });
        m_starved = false;
        // All or nothing: a short remainder is left unconsumed, and a closed handle fails even if
        // enough bytes are there.
        if (m_closed || m_input.size() - m_position < std::size_t(length))
            return USB::FTDI::kIoError;
        std::memcpy(buffer, m_input.data() + m_position, std::size_t(length));
        m_position += std::size_t(length);
        return length;
    }
    std::int32_t ReadWithin(std::uint8_t* buffer, std::int32_t length, std::chrono::milliseconds wait) override
    {
        std::unique_lock hold(m_lock);
        // Unlike Read, a single byte is enough here, and the result may be shorter than asked.
        m_starved = m_waitForMore && m_input.size() == m_position;
        m_changed.wait_for(hold, wait, [&] { return m_closed || !m_waitForMore || m_input.size() > m_position; });
        m_starved = false;
        // In waiting mode a time-out is no error: it falls through with a count of 0.
        if (m_closed || (!m_waitForMore && m_input.size() == m_position))
            return USB::FTDI::kIoError;
        const std::size_t count = std::min(m_input.size() - m_position, std::size_t(length));
        std::memcpy(buffer, m_input.data() + m_position, count);
        m_position += count;
        return std::int32_t(count);
    }
    std::int32_t Write(const std::uint8_t*, std::int32_t length) override
    {
        std::lock_guard hold(m_lock);
        if (m_closed)
            return USB::FTDI::kIoError;
        m_written += std::size_t(length);
        return length;
    }
    std::uint32_t GetLocationId() override { return 0x01010000; }
    void Close() override
    {
        {
            std::lock_guard hold(m_lock);
            m_closed = true;
        }
        m_changed.notify_all();
    }
    // The handle deletes itself, so it must be created with new and not touched afterwards; the
    // private destructor keeps outside code from deleting it directly.
    void Release() override { delete this; }

private:
    virtual ~CScriptedHandle() = default;

    const bool m_waitForMore;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::uint8_t> m_input;
    // Never exceeds the input's size, as consumed bytes are not erased; the unsigned subtractions
    // in the reads rely on that.
    std::size_t m_position = 0;
    std::size_t m_written = 0;
    bool m_closed = false;
    bool m_starved = false;
};

} // namespace qrntest::qcb

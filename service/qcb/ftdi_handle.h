#pragma once

#include "service/qcb/ftdi_device_access.h"
#include "service/qcb/ftdi_library.h"

#include <atomic>
#include <mutex>

namespace USB::FTDI {

// Bulk time-outs short enough that a closing handle is seen within 100 ms.
inline constexpr int kUsbReadTimeoutMs = 40;
inline constexpr int kUsbWriteTimeoutMs = 80;

// One open interface over its own library context. Each direction has its
// own lock, so that a read waiting for data never holds up writes.
class CHandle : public IHandle {
public:
    CHandle(std::uint32_t locationId, detail::ftdi_context* context);
    std::int32_t Read(std::uint8_t* buffer, std::int32_t length) override;
    std::int32_t ReadWithin(std::uint8_t* buffer, std::int32_t length, std::chrono::milliseconds wait) override;
    std::int32_t Write(const std::uint8_t* buffer, std::int32_t length) override;
    std::uint32_t GetLocationId() override { return m_locationId; }
    void Close() override;
    void Release() override { delete this; }
    virtual ~CHandle();

private:
    const std::uint32_t m_locationId;
    detail::ftdi_context* m_context;
    std::atomic<bool> m_closing{false};
    bool m_closed = false;      // under both locks
    bool m_writeFailed = false; // under the write lock
    std::mutex m_readLock;
    std::mutex m_writeLock;
};

// Whether this process holds the interface at the location.
bool IsOpenHere(std::uint32_t locationId);

} // namespace USB::FTDI

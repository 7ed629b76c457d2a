#pragma once

#include "service/qcb/ftdi_device_access.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace QCB::GW {

// A party that sends requests through a gateway and gets its responses.
class IConnection {
public:
    // A whole response frame or a 10-byte error reply. Called on the
    // gateway's reader thread or on the thread of any party's Send (which
    // takes the answers of an interface that answers at once), possibly
    // with the gateway's lock held: it returns promptly and never calls
    // back into the gateway.
    virtual std::int32_t Send(const std::uint8_t* data, std::int32_t length) = 0;
    // True when the other stands for the same party.
    virtual bool IsSameConnection(const std::shared_ptr<IConnection>& other) = 0;
    virtual ~IConnection() = default;
};

// What a gateway keeps alive until it is released.
class IService {
public:
    virtual ~IService() = default;
};

struct GatewayCounters {
    // Well-formed responses that matched no pending request.
    std::uint64_t unmatchedResponses = 0;
    // Requests given up after the time-out, or refused past the limit.
    std::uint64_t expiredRequests = 0;
    std::uint64_t refusedRequests = 0;
    // As they are now: the requests whose answers are awaited, and whether
    // a thread reads the link (only while an answer is awaited or being read).
    std::size_t awaitedAnswers = 0;
    bool linkRead = false;
};

class IGateway {
public:
    // Ends the gateway; only the deleter of CreateGateway's pointer calls it.
    virtual void Release() = 0;
    // One or more whole request frames from the connection. With an
    // interface that answers at once, their answers are read and handed
    // out before it returns, waiting for them only briefly.
    virtual void Send(const std::shared_ptr<IConnection>& from, const std::uint8_t* data, std::uint32_t length) = 0;
    virtual bool IsFailed() = 0;
    // Only while the interface is being set up.
    virtual void AddService(std::shared_ptr<IService> service) = 0;
    virtual ~IGateway() = default;
    virtual GatewayCounters Counters() = 0;
};

inline constexpr std::uint32_t kMaxResponseFrame = 4096;
inline constexpr std::size_t kMaxPendingPerConnection = 64;
inline constexpr std::chrono::seconds kPendingLifetime{30};

struct GatewaySettings {
    // The clock that ages pending requests; the steady clock when empty.
    std::function<std::chrono::steady_clock::time_point()> now;
    // Told once, when the gateway fails, on the thread that found it out
    // and possibly with the gateway's lock held: it only signals.
    std::function<void()> failed;
};

// Takes the handle; its reader starts at once. Dropping the last reference
// releases the gateway and waits for its threads.
std::shared_ptr<IGateway> CreateGateway(USB::FTDI::IHandle* handle, GatewaySettings settings = {});

} // namespace QCB::GW

#pragma once

#include "service/common/waitable_event.h"
#include "service/gw/transport.h"
#include "service/qcb/gateway.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace QCB::Discovery {

// An in-process party of the gateway that is at the same time the byte
// transport of a gateway client: what the client writes goes to the gateway
// as this connection's requests, and the responses the gateway hands back
// wait here, as whole frames, until the client reads them.
class CCommsBridge : public GW::IConnection, public qrn::gw::ITransport {
public:
    // The most response bytes kept; past it the oldest whole frames go.
    static constexpr std::size_t kMaxQueued = 64 * 1024;

    static std::shared_ptr<CCommsBridge> Create(GW::IGateway* gateway);
    ~CCommsBridge() override = default;
    CCommsBridge(const CCommsBridge&) = delete;
    CCommsBridge& operator=(const CCommsBridge&) = delete;

    // GW::IConnection: bytes of response frames, cut anywhere.
    std::int32_t Send(const std::uint8_t* data, std::int32_t length) override;
    bool IsSameConnection(const std::shared_ptr<GW::IConnection>& other) override;

    // qrn::gw::ITransport
    bool Release() override { return true; }
    bool Open() override { return true; }
    bool Close() override { return true; }
    bool Read(std::uint8_t*, std::uint32_t, std::uint32_t&) override { return false; }
    bool Write(const std::uint8_t* data, std::uint32_t length) override;
    // As many whole frames as fit; never part of one. The source is left alone.
    bool ReadFrom(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& count,
                  qrn::CQrnDiscoveryDeviceAddress& source) override;
    bool WriteTo(const std::uint8_t* data, std::uint32_t length,
                 const qrn::CQrnDiscoveryDeviceAddress& destination) override;
    int GetReadEvent() override { return m_received.Handle(); }

    // Whole frames dropped: too long to read, past the queue's bound, or
    // bytes that were no frame.
    std::uint64_t DroppedFrames();
    std::size_t QueuedBytes();

private:
    explicit CCommsBridge(GW::IGateway* gateway) : m_gateway(gateway) {}
    void CutFrames();

    GW::IGateway* const m_gateway; // not owned; outlives every use
    qrn::CWaitableEvent m_received;
    std::mutex m_lock;
    std::vector<std::uint8_t> m_partial;           // bytes of a frame not yet whole
    std::deque<std::vector<std::uint8_t>> m_frames; // whole frames, oldest first
    std::size_t m_queued = 0;
    std::uint64_t m_dropped = 0;
    std::weak_ptr<CCommsBridge> m_self;
};

// The length of the response frame at the front of the bytes, 0 while it is
// not whole yet, or -1 when the bytes do not start with a frame.
std::int64_t ResponseFrameLength(const std::uint8_t* data, std::size_t length);

} // namespace QCB::Discovery

#include "service/qcb/comms_bridge.h"

#include "service/gw/gateway_frame.h"

#include <algorithm>
#include <cstring>

namespace QCB::Discovery {

namespace {

constexpr std::uint8_t kPayloadHeaderLength = 7;

} // namespace

std::int64_t ResponseFrameLength(const std::uint8_t* data, std::size_t length)
{
    using namespace qrn::gw;
    const std::size_t syncBytes = std::min(length, kSyncLength);
    if (std::memcmp(data, kSync, syncBytes) != 0)
        return -1;
    if (length <= kSyncLength)
        return 0;
    const std::uint8_t* header = data + kSyncLength;
    const std::uint8_t headerLength = header[0];
    if (headerLength < kMinHeaderLength || headerLength > kMaxHeaderLength)
        return -1;
    std::size_t total = kSyncLength + headerLength + kCrcLength;
    if (length < kSyncLength + headerLength)
        return 0;
    // Only answers without error to examine and receive carry a payload, and
    // this client always asks for its CRC.
    const std::uint8_t code = header[1] & kCommandMask;
    if ((code == command::kExamine || code == command::kReceive) && header[4] == 0
        && headerLength == kPayloadHeaderLength) {
        const std::uint16_t payload = GetBig16(header + 5);
        if (payload > 0)
            total += payload + kCrcLength;
    }
    return length < total ? 0 : std::int64_t(total);
}

std::shared_ptr<CCommsBridge> CCommsBridge::Create(GW::IGateway* gateway)
{
    std::shared_ptr<CCommsBridge> bridge(new CCommsBridge(gateway));
    bridge->m_self = bridge;
    return bridge;
}

std::int32_t CCommsBridge::Send(const std::uint8_t* data, std::int32_t length)
{
    if (!data || length <= 0)
        return 0;
    std::lock_guard hold(m_lock);
    m_partial.insert(m_partial.end(), data, data + length);
    CutFrames();
    while (m_queued > kMaxQueued && !m_frames.empty()) {
        m_queued -= m_frames.front().size();
        m_frames.pop_front();
        ++m_dropped;
    }
    if (!m_frames.empty())
        m_received.Set();
    return length;
}

void CCommsBridge::CutFrames()
{
    std::size_t at = 0;
    while (at < m_partial.size()) {
        const std::int64_t frame = ResponseFrameLength(m_partial.data() + at, m_partial.size() - at);
        if (frame == 0)
            break;
        if (frame < 0) {
            // Not a frame: skip to the next sync byte.
            const auto next = std::find(m_partial.begin() + std::ptrdiff_t(at) + 1, m_partial.end(),
                                        qrn::gw::kSync[0]);
            at = std::size_t(next - m_partial.begin());
            ++m_dropped;
            continue;
        }
        m_frames.emplace_back(m_partial.begin() + std::ptrdiff_t(at),
                              m_partial.begin() + std::ptrdiff_t(at + std::size_t(frame)));
        m_queued += std::size_t(frame);
        at += std::size_t(frame);
    }
    m_partial.erase(m_partial.begin(), m_partial.begin() + std::ptrdiff_t(at));
}

bool CCommsBridge::IsSameConnection(const std::shared_ptr<GW::IConnection>& other)
{
    return other.get() == static_cast<GW::IConnection*>(this);
}

bool CCommsBridge::Write(const std::uint8_t* data, std::uint32_t length)
{
    if (const std::shared_ptr<CCommsBridge> self = m_self.lock())
        m_gateway->Send(self, data, length);
    return true;
}

bool CCommsBridge::WriteTo(const std::uint8_t* data, std::uint32_t length, const qrn::CQrnDiscoveryDeviceAddress&)
{
    return Write(data, length);
}

bool CCommsBridge::ReadFrom(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& count,
                            qrn::CQrnDiscoveryDeviceAddress&)
{
    std::lock_guard hold(m_lock);
    count = 0;
    while (!m_frames.empty()) {
        const std::vector<std::uint8_t>& frame = m_frames.front();
        if (frame.size() > capacity) {
            if (count > 0)
                break;
            // It can never be read whole.
            m_queued -= frame.size();
            m_frames.pop_front();
            ++m_dropped;
            continue;
        }
        if (count + frame.size() > capacity)
            break;
        std::memcpy(buffer + count, frame.data(), frame.size());
        count += std::uint32_t(frame.size());
        m_queued -= frame.size();
        m_frames.pop_front();
    }
    if (m_frames.empty())
        m_received.Reset();
    return true;
}

std::uint64_t CCommsBridge::DroppedFrames()
{
    std::lock_guard hold(m_lock);
    return m_dropped;
}

std::size_t CCommsBridge::QueuedBytes()
{
    std::lock_guard hold(m_lock);
    return m_queued;
}

} // namespace QCB::Discovery

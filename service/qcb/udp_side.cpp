#include "service/qcb/udp_side.h"

#include "service/common/waitable_event.h"
#include "service/engine/discovery_log.h"

#include <cerrno>
#include <cstring>
#include <poll.h>

namespace QCB::UDP {

namespace {

constexpr std::uint32_t kDatagramBuffer = 2048;

bool SameRecord(const qrn::CQrnDiscoveryDeviceAddress& a, const qrn::CQrnDiscoveryDeviceAddress& b)
{
    return a.m_family == b.m_family && a.m_port == b.m_port && std::memcmp(a.m_addr, b.m_addr, sizeof a.m_addr) == 0
           && a.m_interface == b.m_interface;
}

} // namespace

// What the server thread needs after the side may be gone: the side can end
// on its own thread, which then leaves without waiting for itself.
struct CUDP::ThreadState {
    qrn::CWaitableEvent stop;
    // Set with stop, so that a batch of datagrams ends early too.
    std::atomic<bool> stopping{false};
    std::atomic<bool> ended{false};
};

CUDP::CUDP(GW::IGateway* gateway, UdpSettings settings)
    : m_gateway(gateway),
      m_settings(std::move(settings)),
      m_refusalLog(m_settings.log ? m_settings.log : [](const std::string& line) {
          qrn::DiscoveryLogFunction(qrn::kLogWarning, line.c_str());
      })
{
}

std::shared_ptr<CUDP> CUDP::Create(GW::IGateway* gateway, std::uint16_t family, UdpSettings settings)
{
    std::shared_ptr<CUDP> side(new CUDP(gateway, std::move(settings)));
    side->m_transport = side->m_settings.makeTransport ? std::shared_ptr<CSideTransport>(side->m_settings.makeTransport())
                                                       : std::make_shared<CSideTransport>();
    side->m_state = std::make_shared<ThreadState>();
    qrn::CQrnDiscoveryDeviceAddress local;
    local.m_family = std::int16_t(family);
    *side->m_transport->GetAddress() = local;
    side->m_transport->ReportArrivalInterface(true);
    if (!side->m_transport->Open())
        *side->m_transport->GetAddress() = local;
    side->m_thread = std::thread(&CUDP::ThreadProc, side->m_state, side.get());
    return side;
}

CUDP::~CUDP()
{
    if (m_state) {
        m_state->stopping = true;
        m_state->stop.Set();
        if (m_thread.joinable()) {
            if (m_thread.get_id() == std::this_thread::get_id()) {
                m_state->ended = true;
                m_thread.detach();
            } else {
                m_thread.join();
            }
        }
    }
    // The socket closes with its last peer.
}

std::uint16_t CUDP::GetPort() const
{
    return m_transport->GetAddress()->m_port;
}

std::chrono::steady_clock::time_point CUDP::Now() const
{
    return m_settings.now ? m_settings.now() : std::chrono::steady_clock::now();
}

void CUDP::ThreadProc(std::shared_ptr<ThreadState> state, CUDP* self)
{
    const int socket = self->m_transport->Handle();
    if (socket < 0)
        return;
    for (;;) {
        pollfd watches[2] = {{socket, POLLIN, 0}, {state->stop.Handle(), POLLIN, 0}};
        const int ready = ::poll(watches, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || watches[1].revents || !(watches[0].revents & (POLLIN | POLLERR)))
            return;
        // One datagram a turn, as a plain loop takes them: the next poll
        // finds the one after it at once, so that no receive is spent on
        // learning that none waits, and the stop is looked at before each,
        // so that a peer that floods the socket cannot keep the side from
        // ending.
        self->ReceiveOne();
        // The side may have ended on this thread, within the forward.
        if (state->ended.load() || state->stopping.load())
            return;
    }
}

bool CUDP::ReceiveOne()
{
    std::uint8_t buffer[kDatagramBuffer];
    std::uint32_t count = 0;
    qrn::CQrnDiscoveryDeviceAddress source;
    std::int32_t arrival = 0;
    if (!m_transport->ReceiveNow(buffer, sizeof buffer, count, source, arrival))
        return false;
    // Nothing is answered to a refused source: a reply to a forged one would
    // make the port a reflector.
    const auto now = Now();
    const bool loopback = arrival != 0 && m_onLink.IsLoopback(arrival, now);
    const Refusal refusal = ClassifySource(source, arrival, m_onLink.Prefixes(now), loopback);
    if (refusal != Refusal::kServed) {
        ++m_refused;
        m_refusalLog.Refused(source, RefusalText(refusal), now);
        return true;
    }
    GW::IGateway* const gateway = m_gateway;
    auto peer = std::make_shared<CPeer>(source, m_transport);
    // The side may end on this thread within the forward: nothing of it is
    // touched after.
    gateway->Send(peer, buffer, count);
    return true;
}

std::int32_t CPeer::Send(const std::uint8_t* data, std::int32_t length)
{
    if (length < 0)
        return -1;
    return m_socket->WriteTo(data, std::uint32_t(length), m_remote) ? length : -1;
}

bool CPeer::IsSameConnection(const std::shared_ptr<GW::IConnection>& other)
{
    if (other.get() == this)
        return true;
    const auto* peer = dynamic_cast<const CPeer*>(other.get());
    return peer && SameRecord(peer->m_remote, m_remote);
}

std::uint16_t CreateUdpService(GW::IGateway* gateway, std::uint16_t family)
{
    std::shared_ptr<CUDP> side = CUDP::Create(gateway, family);
    const std::uint16_t port = side->GetPort();
    gateway->AddService(std::move(side));
    return port;
}

} // namespace QCB::UDP

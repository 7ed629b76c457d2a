#pragma once

#include "service/engine/device_address.h"
#include "service/gw/udp_transport.h"
#include "service/qcb/gateway.h"
#include "service/qcb/peer_policy.h"
#include "service/qcb/refusal_log.h"
#include "service/qcb/udp_side_socket.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace QCB::UDP {

struct UdpSettings {
    // Makes the server socket; the plain one when empty.
    std::function<std::unique_ptr<CSideTransport>()> makeTransport;
    // Where refusals are named; the discovery log when empty.
    CRefusalLog::Writer log;
    // The clock of the refusal log's minute; the steady clock when empty.
    std::function<std::chrono::steady_clock::time_point()> now;
};

// The UDP server of one interface's gateway: one socket and one thread
// serve every peer on the link; the thread reads the socket itself and
// forwards each datagram on the spot, and sends back the answers of an
// interface that gives them at once within the forward. Lives while the
// gateway keeps it, so that its thread has ended before the gateway goes;
// its peers keep only the socket, for the answers still to come.
class CUDP : public GW::IService {
public:
    // Bound to any address of the family on a port the system picks, and
    // serving. A port that cannot be bound gives a side that reports port 0.
    static std::shared_ptr<CUDP> Create(GW::IGateway* gateway, std::uint16_t family, UdpSettings settings = {});
    ~CUDP() override;
    CUDP(const CUDP&) = delete;
    CUDP& operator=(const CUDP&) = delete;

    // 0 when binding failed.
    std::uint16_t GetPort() const;
    // Datagrams dropped for their source.
    std::uint64_t RefusedDatagrams() const { return m_refused.load(); }

private:
    struct ThreadState;

    CUDP(GW::IGateway* gateway, UdpSettings settings);
    std::chrono::steady_clock::time_point Now() const;
    static void ThreadProc(std::shared_ptr<ThreadState> state, CUDP* self);
    // False when no datagram waited.
    bool ReceiveOne();

    std::shared_ptr<CSideTransport> m_transport;
    GW::IGateway* const m_gateway;
    const UdpSettings m_settings;
    std::shared_ptr<ThreadState> m_state;
    std::thread m_thread;
    COnLinkTable m_onLink;     // the server thread's
    CRefusalLog m_refusalLog;  // the server thread's
    std::atomic<std::uint64_t> m_refused{0};
};

// A remote address as a connection of the gateway: the whole address
// record, interface included, is the party; its answers go out of the side's
// socket.
class CPeer : public GW::IConnection {
public:
    CPeer(const qrn::CQrnDiscoveryDeviceAddress& remote, std::shared_ptr<CSideTransport> socket)
        : m_remote(remote), m_socket(std::move(socket))
    {
    }
    std::int32_t Send(const std::uint8_t* data, std::int32_t length) override;
    bool IsSameConnection(const std::shared_ptr<GW::IConnection>& other) override;
    const qrn::CQrnDiscoveryDeviceAddress& Remote() const { return m_remote; }

private:
    const qrn::CQrnDiscoveryDeviceAddress m_remote;
    const std::shared_ptr<CSideTransport> m_socket;
};

// Makes the UDP side, hands it to the gateway and gives its port.
std::uint16_t CreateUdpService(GW::IGateway* gateway, std::uint16_t family);

} // namespace QCB::UDP

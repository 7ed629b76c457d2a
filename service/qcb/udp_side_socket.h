#pragma once

#include "service/gw/udp_transport.h"

#include <cstdint>

namespace QCB::UDP {

// The ports the sides take first, one an interface, so that a firewall rule
// (the package's firewalld service and ufw profile) can name them; a side
// finds one of the system's own when every one is taken.
inline constexpr std::uint16_t kFirstSidePort = 61600;
inline constexpr std::uint16_t kLastSidePort = 61615;
// Set to "system", the sides take ports the system picks: test runs, where
// many services and sides on one host would otherwise answer on each
// other's ports as they come and go.
inline constexpr const char* kSidePortsVariable = "QRN_SIDE_PORTS";
bool SystemPicksSidePorts();

// The UDP side's server socket, read on the side's own thread as datagrams
// come: no receive thread and no queue between the socket and the gateway,
// so that a request costs one wake-up on the way in. The system's receive
// buffer holds what arrives while the thread is writing to a slow
// interface. Writes are the server transport's.
class CSideTransport : public qrn::CUDPServerTransport {
public:
    // Binds and stores the bound address; starts no thread. Port 0 takes the
    // first free side port, else one the system picks.
    bool Open() override;
    // Readable while datagrams wait; -1 when not open.
    int Handle() const { return Socket(); }
    // The next waiting datagram, cut to the capacity and to the largest the
    // transport takes, with its source and the interface it arrived on (0
    // when the system did not say; the source's interface is that index).
    // Empty datagrams are passed over. False when none waits.
    virtual bool ReceiveNow(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& count,
                            qrn::CQrnDiscoveryDeviceAddress& source, std::int32_t& arrival);

private:
    bool BindSidePort();
};

} // namespace QCB::UDP

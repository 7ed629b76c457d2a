/*
 * Opens a UDP socket on a set or searched port and reads its datagrams without blocking. Open
 * creates the socket, BindSidePort gives it a port, and the address the system then reports goes
 * back into m_address. ReceiveNow reads from that socket on the caller's thread, fills in the
 * source and arrival interface, and adds to the received byte count; without an open socket it
 * returns false.
 */
#include "service/qcb/udp_side_socket.h"

#include "service/gw/socket_address.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

namespace QCB::UDP {

namespace {

// The arriving interface from the packet information, 0 without it.
std::int32_t ArrivalInterface(msghdr& message)
{
    for (cmsghdr* at = CMSG_FIRSTHDR(&message); at; at = CMSG_NXTHDR(&message, at)) {
        if (at->cmsg_level == IPPROTO_IPV6 && at->cmsg_type == IPV6_PKTINFO) {
            in6_pktinfo info;
            // The control data need not be aligned for the structure, so it is copied out instead
            // of read through a cast pointer.
            std::memcpy(&info, CMSG_DATA(at), sizeof info);
            return std::int32_t(info.ipi6_ifindex);
        }
    }
    return 0;
}

} // namespace

bool SystemPicksSidePorts()
{
    const char* ports = std::getenv(kSidePortsVariable);
    return ports && std::strcmp(ports, "system") == 0;
}

bool CSideTransport::BindSidePort()
{
    const auto bind = [this](std::uint16_t port) {
        qrn::CQrnDiscoveryDeviceAddress address = m_address;
        address.m_port = port;
        sockaddr_storage local;
        unsigned length = 0;
        return qrn::DeviceAddressToSockAddr(address, local, length)
            && ::bind(Socket(), reinterpret_cast<const sockaddr*>(&local), length) == 0;
    };
    // A port already set is tried alone: if it is taken, Open fails and does not move to another.
    if (m_address.m_port != 0)
        return bind(m_address.m_port);
    if (SystemPicksSidePorts())
        return bind(0);
    for (std::uint32_t port = kFirstSidePort; port <= kLastSidePort; ++port) {
        if (bind(std::uint16_t(port)))
            return true;
        // A port that is taken or not permitted says nothing about the next one; any other error
        // ends the search and leaves the choice to the system.
        if (errno != EADDRINUSE && errno != EACCES)
            break;
    }
    return bind(0);
}

bool CSideTransport::Open()
{
    if (Socket() >= 0)
        return true;
    bool open = false;
    sockaddr_storage local;
    if (CreateSocket() && BindSidePort()) {
        socklen_t bound = sizeof local;
        qrn::CQrnDiscoveryDeviceAddress address;
        if (::getsockname(Socket(), reinterpret_cast<sockaddr*>(&local), &bound) == 0
            && qrn::SockAddrToDeviceAddress(reinterpret_cast<const sockaddr*>(&local), bound, address)) {
            m_address = address;
            open = true;
        }
    }
    // A socket left half open would pass the check at the top of the next Open.
    if (!open)
        CloseSocket();
    ResetCounters();
    return open;
}

bool CSideTransport::ReceiveNow(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& count,
                                qrn::CQrnDiscoveryDeviceAddress& source, std::int32_t& arrival)
{
    count = 0;
    arrival = 0;
    const int fd = Socket();
    if (fd < 0)
        return false;
    for (;;) {
        // Built anew on each pass, because recvmsg overwrites the name and control lengths with
        // what it used.
        sockaddr_storage from{};
        alignas(cmsghdr) std::uint8_t control[CMSG_SPACE(sizeof(in6_pktinfo))] = {};
        iovec vector{buffer, std::min<std::uint32_t>(capacity, kBufferSize)};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &vector;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t got = ::recvmsg(fd, &message, MSG_DONTWAIT);
        if (got < 0) {
            // A port-unreachable report is taken and passed over.
            if (errno == EINTR || errno == ECONNREFUSED)
                continue;
            return false;
        }
        if (got == 0)
            continue;
        source = {};
        qrn::SockAddrToDeviceAddress(reinterpret_cast<const sockaddr*>(&from), message.msg_namelen, source);
        arrival = ArrivalInterface(message);
        // Index 0 leaves the interface as the address conversion set it.
        if (arrival)
            source.m_interface = arrival;
        count = std::uint32_t(got);
        m_bytesReceived += count;
        return true;
    }
}

} // namespace QCB::UDP

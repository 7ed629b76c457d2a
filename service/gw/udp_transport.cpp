#include "service/gw/udp_transport.h"

#include "service/common/debug_trace.h"
#include "service/common/system_error_text.h"
#include "service/common/thread_name.h"
#include "service/common/waitable_event.h"
#include "service/context/context_settings.h"
#include "service/gw/socket_address.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <deque>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace qrn {

namespace {

constexpr std::int32_t kDefaultReceiveBufferKilobytes = 1024;
constexpr int kSendAttempts = 3;
constexpr auto kSendRetryPause = std::chrono::milliseconds(10);
constexpr int kConnectTimeoutMs = 10000;
constexpr std::size_t kPoolSize = std::size_t(CUDPTransport::kBufferCount) * CUDPTransport::kBufferSize;

struct Datagram {
    std::uint8_t* buffer;
    std::uint32_t position;
    std::uint32_t left;
    CQrnDiscoveryDeviceAddress source;
    std::int32_t arrival;
};

// A receive kept ready: a buffer (null while the slot is idle) and room for
// the source address of the datagram it takes.
struct ReceiveSlot {
    std::uint8_t* buffer = nullptr;
    sockaddr_storage source{};
    alignas(cmsghdr) std::uint8_t control[CMSG_SPACE(sizeof(in6_pktinfo))] = {};
};

// The arriving interface from the packet information, 0 without it.
std::int32_t ArrivalInterface(const msghdr& message)
{
    for (cmsghdr* at = CMSG_FIRSTHDR(&message); at; at = CMSG_NXTHDR(const_cast<msghdr*>(&message), at)) {
        if (at->cmsg_level == IPPROTO_IPV6 && at->cmsg_type == IPV6_PKTINFO) {
            in6_pktinfo info;
            std::memcpy(&info, CMSG_DATA(at), sizeof info);
            return std::int32_t(info.ipi6_ifindex);
        }
    }
    return 0;
}

int SocketDomain(std::int16_t family)
{
    switch (family) {
    case 2:
        return AF_INET;
    case 23:
        return AF_INET6;
    default:
        return -1;
    }
}

int ReceiveBufferBytes()
{
    const std::int64_t bytes =
        std::int64_t(ReadIntegerSetting("UDPReceiveBufferSize", kDefaultReceiveBufferKilobytes)) * 1024;
    return int(std::clamp<std::int64_t>(bytes, 0, INT_MAX));
}

} // namespace

struct CUDPTransport::CIO {
    // Guards the free buffers, the free slots, the slots' buffers, the
    // received datagrams and the data event.
    std::mutex lock;
    std::deque<std::uint8_t*> freeBuffers;
    std::deque<std::uint32_t> freeSlots;
    std::deque<Datagram> received;
    ReceiveSlot slots[kReceiveSlots];
    std::uint8_t* pool = nullptr;
    bool poolLocked = false;
    CWaitableEvent dataEvent;
    CWaitableEvent errorEvent;
    CWaitableEvent stopEvent;
    // Tells the receive thread that idle slots have buffers again.
    CWaitableEvent slotsEvent;
    std::thread thread;
    std::atomic<bool> started{false};

    // Gives idle slots the oldest free buffers; false when the receive thread
    // could not be told. Under the lock.
    bool PostReceives(bool wake)
    {
        bool posted = false;
        while (!freeSlots.empty() && !freeBuffers.empty()) {
            slots[freeSlots.front()].buffer = freeBuffers.front();
            freeSlots.pop_front();
            freeBuffers.pop_front();
            posted = true;
        }
        return !posted || !wake || slotsEvent.Set();
    }
};

CUDPTransport::CUDPTransport() : m_io(std::make_unique<CIO>())
{
    void* pool = ::mmap(nullptr, kPoolSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pool == MAP_FAILED)
        throw std::system_error(errno, std::system_category(), "mmap");
    m_io->pool = static_cast<std::uint8_t*>(pool);
    // Best effort: without the privilege or the limit the pool stays pageable.
    m_io->poolLocked = ::mlock(pool, kPoolSize) == 0;
}

CUDPTransport::~CUDPTransport()
{
    Close();
    if (m_io->poolLocked)
        ::munlock(m_io->pool, kPoolSize);
    ::munmap(m_io->pool, kPoolSize);
}

int CUDPTransport::GetDataEvent() const
{
    return m_io->dataEvent.Handle();
}

int CUDPTransport::GetErrorEvent() const
{
    return m_io->errorEvent.Handle();
}

bool CUDPTransport::IsStarted() const
{
    return m_io->started.load();
}

void CUDPTransport::ResetCounters()
{
    m_bytesSent = 0;
    m_bytesReceived = 0;
}

bool CUDPTransport::CreateSocket()
{
    if (Socket() >= 0)
        return true;
    const int domain = SocketDomain(m_address.m_family);
    if (domain < 0)
        return false;
    const int fd = ::socket(domain, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0)
        return false;
    // An IPv6 socket takes IPv6 only: IPv4 peers are another socket's.
    const int on = 1;
    if (domain == AF_INET6 && ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on) != 0) {
        ::close(fd);
        return false;
    }
    if (domain == AF_INET6 && m_reportArrival
        && ::setsockopt(fd, IPPROTO_IPV6, IPV6_RECVPKTINFO, &on, sizeof on) != 0) {
        ::close(fd);
        return false;
    }
    const int size = ReceiveBufferBytes();
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) != 0)
        DebugTrace("**setsockopt(SO_RCVBUF) failed %d **", errno);
    m_socket = fd;
    return true;
}

void CUDPTransport::CloseSocket()
{
    const int fd = m_socket.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

bool CUDPTransport::Open()
{
    if (Socket() >= 0 && IsStarted())
        return true;
    bool open = false;
    sockaddr_storage peer;
    unsigned length = 0;
    if (CreateSocket() && DeviceAddressToSockAddr(m_address, peer, length)) {
        if (::connect(Socket(), reinterpret_cast<const sockaddr*>(&peer), length) == 0) {
            open = true;
        } else if (errno == EINPROGRESS) {
            pollfd watch{Socket(), POLLOUT, 0};
            int error = 0;
            socklen_t errorLength = sizeof error;
            open = ::poll(&watch, 1, kConnectTimeoutMs) == 1
                   && ::getsockopt(Socket(), SOL_SOCKET, SO_ERROR, &error, &errorLength) == 0 && error == 0;
        }
        open = open && StartIO();
    }
    if (!open)
        CloseSocket();
    ResetCounters();
    return open;
}

bool CUDPServerTransport::Open()
{
    if (Socket() >= 0 && IsStarted())
        return true;
    bool open = false;
    sockaddr_storage local;
    unsigned length = 0;
    if (CreateSocket() && DeviceAddressToSockAddr(m_address, local, length)
        && ::bind(Socket(), reinterpret_cast<const sockaddr*>(&local), length) == 0) {
        socklen_t bound = sizeof local;
        CQrnDiscoveryDeviceAddress address;
        if (::getsockname(Socket(), reinterpret_cast<sockaddr*>(&local), &bound) == 0
            && SockAddrToDeviceAddress(reinterpret_cast<const sockaddr*>(&local), bound, address)) {
            m_address = address;
            open = StartIO();
        }
    }
    if (!open)
        CloseSocket();
    ResetCounters();
    return open;
}

bool CUDPTransport::StartIO()
{
    CIO& io = *m_io;
    {
        std::lock_guard<std::mutex> hold(io.lock);
        io.freeBuffers.clear();
        for (std::uint32_t i = 0; i < kBufferCount; ++i)
            io.freeBuffers.push_back(io.pool + std::size_t(i) * kBufferSize);
        io.freeSlots.clear();
        for (std::uint32_t i = 0; i < kReceiveSlots; ++i) {
            io.slots[i] = ReceiveSlot{};
            io.freeSlots.push_back(i);
        }
        io.received.clear();
        io.dataEvent.Reset();
        io.PostReceives(false);
    }
    io.stopEvent.Reset();
    io.slotsEvent.Reset();
    io.errorEvent.Reset();
    try {
        io.thread = std::thread([this] { ReceiveThread(); });
    } catch (const std::system_error&) {
        return false;
    }
    io.started = true;
    return true;
}

// The receive of every slot with a buffer, set up for one recvmmsg.
struct CUDPTransport::Receives {
    mmsghdr messages[kReceiveSlots];
    iovec vectors[kReceiveSlots];
    std::uint32_t slotOf[kReceiveSlots];
    unsigned ready = 0;
};

void CUDPTransport::PrepareReceives(Receives& receives)
{
    CIO& io = *m_io;
    std::lock_guard<std::mutex> hold(io.lock);
    receives.ready = 0;
    for (std::uint32_t i = 0; i < kReceiveSlots; ++i) {
        ReceiveSlot& slot = io.slots[i];
        if (!slot.buffer)
            continue;
        const unsigned at = receives.ready++;
        receives.vectors[at] = {slot.buffer, kBufferSize};
        mmsghdr& message = receives.messages[at];
        message = mmsghdr{};
        message.msg_hdr.msg_name = &slot.source;
        message.msg_hdr.msg_namelen = sizeof slot.source;
        message.msg_hdr.msg_iov = &receives.vectors[at];
        message.msg_hdr.msg_iovlen = 1;
        if (m_reportArrival) {
            message.msg_hdr.msg_control = slot.control;
            message.msg_hdr.msg_controllen = sizeof slot.control;
        }
        receives.slotOf[at] = i;
    }
}

void CUDPTransport::TakeReceived(Receives& receives, int got)
{
    CIO& io = *m_io;
    std::lock_guard<std::mutex> hold(io.lock);
    bool queued = false;
    for (int k = 0; k < got; ++k) {
        const std::uint32_t length = receives.messages[k].msg_len;
        // An empty datagram leaves the slot ready with the same buffer.
        if (length == 0)
            continue;
        ReceiveSlot& slot = io.slots[receives.slotOf[k]];
        Datagram datagram{slot.buffer, 0, std::min(length, kBufferSize), {}, 0};
        SockAddrToDeviceAddress(reinterpret_cast<const sockaddr*>(&slot.source),
                                receives.messages[k].msg_hdr.msg_namelen, datagram.source);
        if (m_reportArrival) {
            datagram.arrival = ArrivalInterface(receives.messages[k].msg_hdr);
            if (datagram.arrival)
                datagram.source.m_interface = datagram.arrival;
        }
        io.received.push_back(datagram);
        queued = true;
        if (!io.freeBuffers.empty()) {
            slot.buffer = io.freeBuffers.front();
            io.freeBuffers.pop_front();
        } else {
            slot.buffer = nullptr;
            io.freeSlots.push_back(receives.slotOf[k]);
        }
    }
    if (queued)
        io.dataEvent.Set();
}

void CUDPTransport::ReceiveThread()
{
    SetCurrentThreadName("CUDPTransport::IOCPThreadProc");
    CIO& io = *m_io;
    const int fd = Socket();
    Receives receives;
    for (;;) {
        PrepareReceives(receives);
        // With every slot idle the socket waits until the reader frees
        // buffers.
        pollfd watches[3] = {{io.stopEvent.Handle(), POLLIN, 0},
                             {io.slotsEvent.Handle(), POLLIN, 0},
                             {receives.ready ? fd : -1, POLLIN, 0}};
        if (::poll(watches, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            DebugTraceW(L"CUDPTransport::IOCP(%d) poll: %d, %ls\n", int(::gettid()), error,
                        GetSystemErrorText(std::uint32_t(error)).c_str());
            io.errorEvent.Set();
            return;
        }
        if (watches[0].revents)
            return;
        if (watches[1].revents)
            io.slotsEvent.Reset();
        if (!(watches[2].revents & (POLLIN | POLLERR)))
            continue;
        const int got = ::recvmmsg(fd, receives.messages, receives.ready, MSG_DONTWAIT, nullptr);
        if (got > 0) {
            TakeReceived(receives, got);
            continue;
        }
        // Port-unreachable reports and interrupted or empty reads pass; the
        // slots stay ready either way.
        if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNREFUSED)
            DebugTrace("CUDPTransport::IOCP recvmmsg: %d\n", errno);
    }
}

bool CUDPTransport::Close()
{
    CIO& io = *m_io;
    if (io.thread.joinable()) {
        // The receive thread never closes its own transport: it would wait
        // for itself.
        if (io.thread.get_id() == std::this_thread::get_id())
            return false;
        io.stopEvent.Set();
        io.thread.join();
    }
    io.started = false;
    CloseSocket();
    std::lock_guard<std::mutex> hold(io.lock);
    for (const Datagram& datagram : io.received)
        io.freeBuffers.push_back(datagram.buffer);
    io.received.clear();
    io.dataEvent.Reset();
    return true;
}

bool CUDPTransport::Read(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& count)
{
    count = 0;
    if (Socket() < 0)
        return false;
    CIO& io = *m_io;
    bool healthy;
    {
        std::lock_guard<std::mutex> hold(io.lock);
        while (count < capacity && !io.received.empty()) {
            Datagram& datagram = io.received.front();
            const std::uint32_t taken = std::min(capacity - count, datagram.left);
            std::memcpy(buffer + count, datagram.buffer + datagram.position, taken);
            count += taken;
            datagram.position += taken;
            datagram.left -= taken;
            if (datagram.left == 0) {
                io.freeBuffers.push_back(datagram.buffer);
                io.received.pop_front();
            }
        }
        healthy = io.PostReceives(true);
        if (io.received.empty())
            io.dataEvent.Reset();
    }
    // Closing waits for the receive thread, which may want the lock.
    if (!healthy)
        Close();
    m_bytesReceived += count;
    return count == capacity;
}

bool CUDPTransport::ReadFrom(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& count,
                             CQrnDiscoveryDeviceAddress& source)
{
    std::int32_t arrival = 0;
    return ReadFromInterface(buffer, capacity, count, source, arrival);
}

bool CUDPTransport::ReadFromInterface(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& count,
                                      CQrnDiscoveryDeviceAddress& source, std::int32_t& arrival)
{
    count = 0;
    arrival = 0;
    if (Socket() < 0)
        return false;
    CIO& io = *m_io;
    bool delivered = false;
    bool healthy;
    {
        std::lock_guard<std::mutex> hold(io.lock);
        if (!io.received.empty()) {
            const Datagram datagram = io.received.front();
            io.received.pop_front();
            count = std::min(capacity, datagram.left);
            std::memcpy(buffer, datagram.buffer + datagram.position, count);
            source = datagram.source;
            arrival = datagram.arrival;
            io.freeBuffers.push_back(datagram.buffer);
            delivered = true;
        }
        healthy = io.PostReceives(true);
        if (io.received.empty())
            io.dataEvent.Reset();
    }
    if (!healthy)
        Close();
    m_bytesReceived += count;
    return delivered;
}

bool CUDPTransport::SendDatagram(const std::uint8_t* data, std::uint32_t length, const void* address,
                                 unsigned addressLength)
{
    const int fd = Socket();
    if (fd < 0)
        return false;
    for (int attempt = 1;; ++attempt) {
        const ssize_t sent = address ? ::sendto(fd, data, length, MSG_DONTWAIT | MSG_NOSIGNAL,
                                                static_cast<const sockaddr*>(address), addressLength)
                                     : ::send(fd, data, length, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent >= 0) {
            m_bytesSent += std::uint64_t(sent);
            return std::uint32_t(sent) == length;
        }
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && attempt < kSendAttempts) {
            std::this_thread::sleep_for(kSendRetryPause);
            continue;
        }
        return false;
    }
}

bool CUDPTransport::Write(const std::uint8_t* data, std::uint32_t length)
{
    return SendDatagram(data, length, nullptr, 0);
}

bool CUDPTransport::WriteTo(const std::uint8_t* data, std::uint32_t length,
                            const CQrnDiscoveryDeviceAddress& destination)
{
    sockaddr_storage address;
    unsigned addressLength = 0;
    if (Socket() < 0 || !DeviceAddressToSockAddr(destination, address, addressLength))
        return false;
    return SendDatagram(data, length, &address, addressLength);
}

} // namespace qrn

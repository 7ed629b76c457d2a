#include "comms/udp_ipv6_driver.h"

#include "platform/socket_api.h"
#include "platform/winsock_errors.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// The receive buffer of the socket. Never 0: Linux raises 0 to a small
// minimum, which drops every datagram larger than that.
constexpr int kReceiveBufferBytes = 0x820000;
// How often the receiver thread looks whether it is to stop.
constexpr int kReceiverPollMs = 20;
// How long one send on the blocking socket waits for room.
constexpr std::uint32_t kSendWaitMs = 10;

} // namespace

CUdpIpV6Driver::CUdpIpV6Driver(const CEthernetDevice& device) : CIpBaseDriver(device, 2000) {}

CUdpIpV6Driver::~CUdpIpV6Driver()
{
    InternalCloseSocket();
    m_pending.clear(); // their memory goes with the pools
}

bool CUdpIpV6Driver::IsSocketOpen()
{
    return m_socket.load() >= 0;
}

std::size_t CUdpIpV6Driver::PendingPackets()
{
    std::lock_guard<std::mutex> hold(m_queueLock);
    return m_pending.size();
}

bool CUdpIpV6Driver::Open()
{
    if (IsSocketOpen() || GetState() == Idle)
        Connect();
    return IsOpen();
}

void CUdpIpV6Driver::Connect()
{
    if (m_winsock->Startup() && !IsSocketOpen()) {
        const std::string addressText = m_device.GetAddressText(true);
        try {
            SetState(Connecting);
            {
                std::lock_guard<std::mutex> hold(m_driverLock);
                m_socket = Sockets().Socket(AF_INET6, SOCK_DGRAM, IPPROTO_UDP);
                if (m_socket < 0)
                    Raise(4, "Unable to create UDP/IP6 socket");
                // Blocking, so that a read waits inside its receive: one
                // call per datagram, as a plain loop makes. The receiver
                // thread never waits in a receive, and a send waits for room
                // only briefly.
                Sockets().SetBlocking(m_socket, true);
                Sockets().SetOption(m_socket, SOL_SOCKET, SO_RCVBUF, &kReceiveBufferBytes, sizeof kReceiveBufferBytes);
                const timeval sendWait = MsToTimeval(kSendWaitMs);
                Sockets().SetOption(m_socket, SOL_SOCKET, SO_SNDTIMEO, &sendWait, sizeof sendWait);
                m_receiveWait = -1;
                sockaddr_in6 address{};
                address.sin6_family = AF_INET6;
                address.sin6_port = htons(m_device.GetPort());
                std::memcpy(&address.sin6_addr, m_device.GetAddressBytes(), 16);
                address.sin6_scope_id = m_device.GetInterfaceIndex();
                if (Sockets().Connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address,
                                      static_cast<int>(ReadTimeLimit()))
                        < 0
                    && Sockets().LastError() != kWsaEwouldblock)
                    Raise(5, "Connect failure " + GetWinsockErrorText(Sockets().LastError()));
            }
            if (m_bufferPool.GetTotalCount() == 0 && !m_bufferPool.Grow(kPoolGrowth))
                Raise(13, "Unable to allocate data buffer pool");
            SetState(Connected);
            SetDescription(("UDP/IP v6 " + addressText).c_str());
            StartReceiver();
        } catch (const CCommsException&) {
            ResolveDeviceAgain();
            Close();
            throw;
        }
    }
    if (GetState() != Connected)
        Raise(5, "Unable to connect to device.");
}

void CUdpIpV6Driver::StartReceiver()
{
    m_stopReceiver = false;
    {
        std::lock_guard<std::mutex> hold(m_queueLock);
        m_receiverFailure.reset();
        m_failed = false;
    }
    m_held.Clear(); // bytes of an earlier connection
    m_receiver = std::thread([this] { ReceiveLoop(); });
}

void CUdpIpV6Driver::ReceiveLoop()
{
    // Nothing may leave this thread: a failure ends it and waits for the
    // next Read to report it.
    try {
        while (!m_stopReceiver.load() && GetState() == Connected) {
            if (!ReceiveOne())
                break;
        }
    } catch (const CCommsException& failure) {
        KeepFailure(failure);
    } catch (const std::exception& failure) {
        KeepFailure(CCommsException(kIpDriverKind, 13, failure.what()));
    }
}

void CUdpIpV6Driver::KeepFailure(const CCommsException& failure)
{
    std::lock_guard<std::mutex> hold(m_queueLock);
    m_receiverFailure = std::make_unique<CCommsException>(failure);
    m_failed = true;
}

bool CUdpIpV6Driver::ReceiveOne()
{
    const int fd = SocketHandle();
    {
        // While a read takes the datagrams itself, or another may soon, the
        // socket is the reads' own.
        std::unique_lock<std::mutex> turn(m_turnLock);
        if (m_readerTakes || m_turns != m_turnsSeen) {
            m_turnsSeen = m_turns;
            m_readerDone.wait_for(turn, std::chrono::milliseconds(kReceiverPollMs),
                                  [this] { return m_stopReceiver.load(); });
            return true;
        }
    }
    const int ready = Sockets().Poll(fd, POLLIN, kReceiverPollMs);
    if (ready < 0) {
        if (IsTransientWinsockError(Sockets().LastError()))
            return true;
        Raise(13, "Error allocating IO buffer " + GetWinsockErrorText(Sockets().LastError()));
    }
    if (ready == 0)
        return true;
    std::lock_guard<std::mutex> turn(m_turnLock);
    if (!m_readerTakes)
        QueueDatagram(fd);
    return true;
}

int CUdpIpV6Driver::SocketHandle()
{
    return m_socket.load();
}

CUdpIpV6Driver::Taken CUdpIpV6Driver::QueueDatagram(int fd)
{
    unsigned char* buffer = m_bufferPool.Alloc();
    if (!buffer) {
        if (!m_bufferPool.Grow(kPoolGrowth))
            Raise(13, "Unable to allocate data buffer pool");
        buffer = m_bufferPool.Alloc();
    }
    const ssize_t got = Sockets().RecvNow(fd, buffer, kBufferSize);
    if (got <= 0) {
        m_bufferPool.Free(buffer);
        return Outcome(got, false);
    }
    CPendingPacket* packet = m_packetPool.Alloc();
    if (!packet) {
        if (!m_packetPool.Grow(kPoolGrowth)) {
            m_bufferPool.Free(buffer);
            Raise(13, "Unable to allocate the pool of received datagrams");
        }
        packet = m_packetPool.Alloc();
    }
    packet->Init(buffer, static_cast<std::uint32_t>(got));
    std::lock_guard<std::mutex> hold(m_queueLock);
    m_pending.push_back(packet);
    return Taken::Queued;
}

CUdpIpV6Driver::Taken CUdpIpV6Driver::Outcome(ssize_t got, bool waited)
{
    if (got > 0)
        return Taken::Queued;
    const int error = got == 0 ? 0 : Sockets().LastError();
    if (error == kWsaEwouldblock)
        return waited ? Taken::TimedOut : Taken::Nothing;
    if (got == 0 || IsTransientWinsockError(error))
        return Taken::Nothing; // an empty datagram, or nothing after all
    Raise(13, "Error allocating IO buffer " + GetWinsockErrorText(error));
}

bool CUdpIpV6Driver::TakeOrWait(int fd)
{
    try {
        const int limit = static_cast<int>(ReadTimeLimit());
        if (limit != m_receiveWait) {
            const timeval bound = MsToTimeval(static_cast<std::uint32_t>(std::max(limit, 1)));
            if (Sockets().SetOption(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound) < 0)
                Raise(13, "Error allocating IO buffer " + GetWinsockErrorText(Sockets().LastError()));
            m_receiveWait = limit;
        }
        const ssize_t got = m_clock->ReceiveWithin(fd, m_held.Space(), static_cast<std::size_t>(m_held.Size()), limit);
        m_held.Hold(got);
        return Outcome(got, true) != Taken::TimedOut;
    } catch (const CCommsException& failure) {
        KeepFailure(failure); // reported as a failure of the receiver thread would be
    }
    return true;
}

void CUdpIpV6Driver::ConsumePendingData(int count, std::uint8_t* buffer, int& received)
{
    while (received < count) {
        CPendingPacket* packet;
        {
            std::lock_guard<std::mutex> hold(m_queueLock);
            if (m_pending.empty())
                return;
            packet = m_pending.front();
        }
        const std::uint32_t take = std::min(packet->length - packet->processed,
                                            static_cast<std::uint32_t>(count - received));
        std::memcpy(buffer + received, packet->buffer + packet->processed, take);
        packet->processed += take;
        received += static_cast<int>(take);
        if (packet->processed < packet->length)
            continue;
        {
            std::lock_guard<std::mutex> hold(m_queueLock);
            m_pending.pop_front();
        }
        m_bufferPool.Free(packet->buffer);
        packet->buffer = nullptr;
        m_packetPool.Free(packet);
    }
}

void CUdpIpV6Driver::Read(int count, std::uint8_t* buffer, int& received)
{
    received = 0;
    if (!Open())
        return;
    received = m_held.Take(count, buffer);
    ConsumePendingData(count, buffer, received);
    if (received >= count)
        return;
    // While it waits, the read takes the datagrams from the socket itself:
    // none is handed over from the receiver thread, at the cost of a wake-up
    // of each thread, while the caller waits for it.
    struct Turn {
        CUdpIpV6Driver& driver;
        explicit Turn(CUdpIpV6Driver& d) : driver(d) { Set(true); }
        ~Turn() { Set(false); }
        void Set(bool takes)
        {
            std::lock_guard<std::mutex> turn(driver.m_turnLock);
            driver.m_readerTakes = takes;
            driver.m_turns += takes ? 1 : 0;
        }
    } turn(*this);
    const std::uint32_t start = m_clock->Ticks();
    for (;;) {
        // What the receiver thread queued before the turn came first.
        ConsumePendingData(count, buffer, received);
        if (received >= count)
            break;
        bool failed = false;
        if (m_failed.load()) {
            std::lock_guard<std::mutex> hold(m_queueLock);
            failed = m_pending.empty() && m_receiverFailure;
        }
        if (failed && received > 0)
            break; // what came before the failure first
        if (failed) {
            CCommsException failure = *m_receiverFailure;
            Close();
            throw failure;
        }
        const bool came = TakeOrWait(SocketHandle());
        received += m_held.Take(count - received, buffer + received);
        if (received >= count || !came || m_clock->Ticks() - start > ReadTimeLimit())
            break;
    }
}

void CUdpIpV6Driver::Write(int count, const std::uint8_t* data)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!IsSocketOpen() || GetState() != Connected)
            return;
        ssize_t sent;
        int error = 0;
        {
            std::lock_guard<std::mutex> hold(m_driverLock);
            if (m_socket < 0)
                return;
            sent = Sockets().Send(m_socket, data, static_cast<std::size_t>(count));
            if (sent < 0)
                error = Sockets().LastError();
        }
        if (sent >= 0)
            return;
        if (error == kWsaEwouldblock)
            continue; // the send waited for room already
        if (!IsTransientWinsockError(error))
            Close();
        Raise(7, GetWinsockErrorText(error));
    }
}

void CUdpIpV6Driver::InternalCloseSocket()
{
    if (IsSocketOpen()) {
        SetState(Closing);
        m_stopReceiver = true;
        // The receiver leaves within one poll slice; only then may the
        // handle go.
        if (m_receiver.joinable())
            m_receiver.join();
        {
            std::lock_guard<std::mutex> hold(m_driverLock);
            Sockets().Close(m_socket);
            m_socket = -1;
        }
        ResetDescription();
    }
    if (m_receiver.joinable())
        m_receiver.join();
    SetState(Idle);
}

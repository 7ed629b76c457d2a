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
// A reply on a fast link comes within this: so long the reader waits for
// it without sleeping, sparing a wake-up of its thread per datagram.
constexpr auto kSpinBeforeSleep = std::chrono::microseconds(100);
// Each wait awake that saw nothing doubles the number of waits that then
// sleep at once, up to this, and one that saw a datagram clears it: on a
// slow link, or when the receiver thread can only run on the reader's own
// processor, waiting awake only costs.
constexpr int kMostSleepingWaits = 64;

} // namespace

CUdpIpV6Driver::CUdpIpV6Driver(const CEthernetDevice& device) : CIpBaseDriver(device, 2000) {}

CUdpIpV6Driver::~CUdpIpV6Driver()
{
    InternalCloseSocket();
    m_pending.clear(); // their memory goes with the pools
}

bool CUdpIpV6Driver::IsSocketOpen()
{
    std::lock_guard<std::mutex> hold(m_driverLock);
    return m_socket >= 0;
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
                Sockets().SetBlocking(m_socket, false);
                Sockets().SetOption(m_socket, SOL_SOCKET, SO_RCVBUF, &kReceiveBufferBytes, sizeof kReceiveBufferBytes);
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
    }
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
        std::lock_guard<std::mutex> hold(m_queueLock);
        m_receiverFailure = std::make_unique<CCommsException>(failure);
    } catch (const std::exception& failure) {
        std::lock_guard<std::mutex> hold(m_queueLock);
        m_receiverFailure = std::make_unique<CCommsException>(kIpDriverKind, 13, failure.what());
    }
    m_dataEvent.notify_all();
}

bool CUdpIpV6Driver::ReceiveOne()
{
    int fd;
    {
        std::lock_guard<std::mutex> hold(m_driverLock);
        fd = m_socket;
    }
    const int ready = Sockets().Poll(fd, POLLIN, kReceiverPollMs);
    if (ready < 0) {
        if (IsTransientWinsockError(Sockets().LastError()))
            return true;
        Raise(13, "Error allocating IO buffer " + GetWinsockErrorText(Sockets().LastError()));
    }
    if (ready == 0)
        return true;
    unsigned char* buffer = m_bufferPool.Alloc();
    if (!buffer) {
        if (!m_bufferPool.Grow(kPoolGrowth))
            Raise(13, "Unable to allocate data buffer pool");
        buffer = m_bufferPool.Alloc();
    }
    const ssize_t got = Sockets().Recv(fd, buffer, kBufferSize);
    if (got <= 0) {
        m_bufferPool.Free(buffer);
        const int error = Sockets().LastError();
        if (got == 0 || error == kWsaEwouldblock || IsTransientWinsockError(error))
            return true; // an empty datagram, or nothing after all
        Raise(13, "Error allocating IO buffer " + GetWinsockErrorText(error));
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
    {
        std::lock_guard<std::mutex> hold(m_queueLock);
        m_pending.push_back(packet);
        m_queued.store(m_pending.size(), std::memory_order_release);
    }
    // Costs no system call while the reader is not waiting on it.
    m_dataEvent.notify_all();
    return true;
}

void CUdpIpV6Driver::SpinWhileQueueEmpty()
{
    if (m_sleepingWaits > 0) {
        --m_sleepingWaits;
        return;
    }
    const auto until = std::chrono::steady_clock::now() + kSpinBeforeSleep;
    while (m_queued.load(std::memory_order_acquire) == 0) {
        if (std::chrono::steady_clock::now() >= until) {
            m_vainSpinBackOff = std::min(std::max(1, 2 * m_vainSpinBackOff), kMostSleepingWaits);
            m_sleepingWaits = m_vainSpinBackOff;
            return;
        }
    }
    m_vainSpinBackOff = 0;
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
            m_queued.store(m_pending.size(), std::memory_order_release);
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
    ConsumePendingData(count, buffer, received);
    const std::uint32_t start = m_clock->Ticks();
    while (received < count) {
        bool failed = false;
        bool signalled;
        SpinWhileQueueEmpty();
        {
            std::unique_lock<std::mutex> lock(m_queueLock);
            signalled = m_clock->Wait(m_dataEvent, lock, static_cast<int>(ReadTimeLimit()),
                                      [this] { return !m_pending.empty() || m_receiverFailure; });
            failed = m_pending.empty() && m_receiverFailure;
        }
        if (failed && received > 0)
            break; // what came before the failure first
        if (failed) {
            CCommsException failure = *m_receiverFailure;
            Close();
            throw failure;
        }
        if (!signalled)
            break;
        ConsumePendingData(count, buffer, received);
        if (m_clock->Ticks() - start > ReadTimeLimit())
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
        if (error == kWsaEwouldblock) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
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

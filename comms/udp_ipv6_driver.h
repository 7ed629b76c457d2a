#pragma once

#include "comms/commsexception.h"
#include "comms/held_bytes.h"
#include "comms/ip_base_driver.h"
#include "comms/memory_pool.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

// The gateway protocol over UDP on IPv6: each Write is one datagram on a
// connected socket; Read serves the bytes of all datagrams received so far
// as one stream. A receiver thread queues the datagrams in pooled buffers
// while no read waits; a read that waits receives them itself.
class CUdpIpV6Driver : public CIpBaseDriver {
public:
    static constexpr std::uint32_t kBufferSize = 0x8400;
    static constexpr std::uint32_t kPoolGrowth = 65;

    // One received datagram waiting to be read.
    struct CPendingPacket {
        unsigned char* buffer;
        std::uint32_t length;
        std::uint32_t processed;
        void Init(unsigned char* data, std::uint32_t count)
        {
            buffer = data;
            length = count;
            processed = 0;
        }
    };

    explicit CUdpIpV6Driver(const CEthernetDevice& device);
    ~CUdpIpV6Driver() override;

    bool Open() override;
    void Close() override { InternalCloseSocket(); }
    void CloseNoShutDown() override { InternalCloseSocket(); }
    bool IsOpen() override { return IsSocketOpen() && GetState() == Connected; }
    void Read(int count, std::uint8_t* buffer, int& received) override;
    void Write(int count, const std::uint8_t* data) override;
    void SetPacketSizeHint(int, int) override {}
    void OnPacket(int, int, int, const std::uint8_t*) override {}
    int GetBaseTimeout() override { return 2000; }

    // For tests: what the pools and the queue hold.
    int BufferTotal() const { return m_bufferPool.GetTotalCount(); }
    int BufferFree() const { return m_bufferPool.GetFreeCount(); }
    int PacketTotal() const { return m_packetPool.GetTotalCount(); }
    std::size_t PendingPackets();

private:
    void Connect();
    void StartReceiver();
    void ReceiveLoop();
    // One turn of the receiver thread: waits for a datagram and queues it,
    // unless a read is taking them itself; false to end the thread.
    bool ReceiveOne();
    int SocketHandle();
    enum class Taken { Queued, Nothing, TimedOut };
    // Queues the datagram the socket holds, if any.
    Taken QueueDatagram(int fd);
    // What a receive's result means: a datagram of got bytes (Queued),
    // nothing to take, or the wait's end; raises on a real failure.
    Taken Outcome(ssize_t got, bool waited);
    // For the reader: receives a datagram into its own buffer, waiting for
    // one at most the read time limit in the receive itself; false when none
    // came. A failure is kept for the read to report, as the receiver
    // thread's are.
    bool TakeOrWait(int fd);
    void KeepFailure(const CCommsException& failure);
    void ConsumePendingData(int count, std::uint8_t* buffer, int& received);
    void InternalCloseSocket();
    bool IsSocketOpen();

    // Changed only under the driver lock; read without it.
    std::atomic<int> m_socket{-1};
    int m_receiveWait = -1; // the socket's SO_RCVTIMEO in milliseconds
    std::mutex m_driverLock; // making, sending on and closing the socket
    std::atomic<bool> m_stopReceiver{false};
    std::thread m_receiver;
    // A failure of the receiver thread, raised by the next Read.
    std::unique_ptr<CCommsException> m_receiverFailure;
    QrnMemoryPool::CPointerPoolVirtualAllocdT<unsigned char> m_bufferPool{kBufferSize};
    QrnMemoryPool::CPointerPoolNewDeleteStructT<CPendingPacket> m_packetPool;
    std::deque<CPendingPacket*> m_pending;
    std::mutex m_queueLock; // the pending queue and the receiver failure
    // Set with the receiver failure, so that a read looks for one without
    // the lock.
    std::atomic<bool> m_failed{false};
    // The datagram a waiting read took itself, used by the reading thread
    // alone: no pool, no queue and no lock between the socket and the
    // caller. Its bytes not yet served came before anything the receiver
    // thread queued since.
    CHeldBytes m_held{static_cast<int>(kBufferSize)};
    // Whether a read takes the datagrams itself; the receiver thread takes
    // one only under the lock and while no read does. It polls the socket
    // only after a whole slice in which no read took its turn, so that it
    // is not woken by the datagrams of a transfer, which its reads take.
    std::mutex m_turnLock;
    std::condition_variable m_readerDone;
    bool m_readerTakes = false;
    unsigned m_turns = 0;     // the reads' turns so far, under the lock
    unsigned m_turnsSeen = 0; // those the receiver thread saw
};

#pragma once

#include "service/gw/transport.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace qrn {

// A transport that counts what it carried and deletes itself on Release.
class CTransport : public ITransport {
public:
    bool Release() override
    {
        delete this;
        return true;
    }
    virtual ~CTransport() = default;

    std::uint64_t BytesSent() const { return m_bytesSent.load(); }
    std::uint64_t BytesReceived() const { return m_bytesReceived.load(); }

protected:
    std::atomic<std::uint64_t> m_bytesSent{0};
    std::atomic<std::uint64_t> m_bytesReceived{0};
};

// UDP to one peer, built for throughput: a receive thread reads datagrams in
// batches into a fixed pool of buffers and queues them for the reader, with
// 64 receives' worth of buffers kept ready. Two threads meet here: the
// receive thread (producer) and the owner's thread, which reads, writes and
// closes.
class CUDPTransport : public CTransport {
public:
    static constexpr std::uint32_t kReceiveSlots = 64;
    static constexpr std::uint32_t kBufferCount = 256;
    static constexpr std::uint32_t kBufferSize = 1500;

    // Throws std::system_error when the events or the buffer pool cannot be
    // made.
    CUDPTransport();
    // Closes first.
    ~CUDPTransport() override;
    CUDPTransport(const CUDPTransport&) = delete;
    CUDPTransport& operator=(const CUDPTransport&) = delete;

    // Connects to the address; a second Open of an open transport changes
    // nothing.
    bool Open() override;
    // Stops the receive thread, closes the socket and drops what is queued.
    bool Close() override;
    // Bytes of the queued datagrams in order, a datagram read in part
    // keeping its rest; true when exactly the capacity was filled.
    bool Read(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& count) override;
    // One datagram to the connected peer; true when all of it went out.
    bool Write(const std::uint8_t* data, std::uint32_t length) override;
    // The oldest datagram, cut to the capacity, with its source; false when
    // none waits.
    virtual bool ReadFrom(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& count,
                          CQrnDiscoveryDeviceAddress& source);
    virtual bool WriteTo(const std::uint8_t* data, std::uint32_t length,
                         const CQrnDiscoveryDeviceAddress& destination);
    // As ReadFrom, with the index of the interface the datagram arrived on
    // (0 when the system did not say); the source's interface is that index.
    // Set ReportArrivalInterface before Open for IPv6 sockets.
    bool ReadFromInterface(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& count,
                           CQrnDiscoveryDeviceAddress& source, std::int32_t& arrival);
    void ReportArrivalInterface(bool on) { m_reportArrival = on; }

    // Readable while datagrams are queued.
    int GetDataEvent() const;
    // Readable once the receive thread stopped on an unexpected error; it is
    // not restarted.
    int GetErrorEvent() const;
    // The peer, or for a server the local address; set before Open. A
    // server's Open stores the bound address, port included.
    CQrnDiscoveryDeviceAddress* GetAddress() { return &m_address; }

protected:
    // Nothing when a socket exists.
    bool CreateSocket();
    bool StartIO();
    void CloseSocket();
    bool IsStarted() const;
    int Socket() const { return m_socket.load(); }
    void ResetCounters();

    CQrnDiscoveryDeviceAddress m_address;

private:
    struct CIO;

    struct Receives;
    void ReceiveThread();
    void PrepareReceives(Receives& receives);
    // The datagrams the last recvmmsg read, queued for the reader.
    void TakeReceived(Receives& receives, int got);
    bool SendDatagram(const std::uint8_t* data, std::uint32_t length, const void* address, unsigned addressLength);

    std::atomic<int> m_socket{-1};
    bool m_reportArrival = false;
    std::unique_ptr<CIO> m_io;
};

// The same transport bound to a local address, so that one socket serves
// many peers through ReadFrom and WriteTo.
class CUDPServerTransport : public CUDPTransport {
public:
    ~CUDPServerTransport() override = default;
    // Binds (port 0 gives an ephemeral port) and stores the bound address.
    bool Open() override;
};

} // namespace qrn

#pragma once

#include "comms/comms_protocol.h"
#include "comms/gateway_driver.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

// Trait bits of the gateway protocol.
constexpr std::uint32_t GW_TRAIT_DROP_HANDLE_ON_RESET = 0x0008;
constexpr std::uint32_t GW_TRAIT_RESTART_COMMAND = 0x0010;
constexpr std::uint32_t GW_TRAIT_CLOSE_HANDLE_ON_RESET = 0x0040;
constexpr std::uint32_t GW_TRAIT_RETRY_SEND = 0x0080;
constexpr std::uint32_t GW_TRAIT_RETRY_READ = 0x0100;
constexpr std::uint32_t GW_TRAIT_TRUST_SEND_RESPONSE_LEN = 0x0200;
constexpr std::uint32_t GW_TRAIT_TRUST_READ_RESPONSE_LEN = 0x0400;
constexpr std::uint32_t GW_TRAIT_CAN_REBASE = 0x1000;
constexpr std::uint32_t GW_TRAIT_ERASE_WITH_LENGTH = 0x2000;
constexpr std::uint32_t GW_TRAIT_ABORT_DRIVER_ON_RESET = 0x4000;
constexpr std::uint32_t GW_TRAIT_KEEP_HANDLE = 0x8000;

// Session states.
constexpr int GWS_NO_HANDLE = 0;
constexpr int GWS_HAVE_HANDLE = 1;
constexpr int GWS_HANDLE_CONFIGURED = 2;

// Commands and the reply status "done".
constexpr std::uint8_t gc_OPEN = 0;
constexpr std::uint8_t gc_CLOSE = 1;
constexpr std::uint8_t gc_FLUSH = 2;
constexpr std::uint8_t gc_WRITE = 3;
constexpr std::uint8_t gc_READ = 4;
constexpr std::uint8_t gc_ERASE = 5;
constexpr std::uint8_t gc_VERSION = 15;
constexpr std::uint8_t gcs_ACK = 0;
// Open with this handle: the gateway drops all its handles first.
constexpr std::uint8_t GW_HEADER_HANDLE_RESET = 0xFF;

// The PC side of the gateway protocol over a driver: frames with CRC-16,
// sequence numbers, the session handle, and the memory engine that cuts
// transfers into pipelined block requests. One thread uses it at a time.
class CGatewayCommsProtocol : public CTransportComms {
public:
    enum class MemOp { Write, Read, Verify };

    // The driver is owned (released at destruction).
    CGatewayCommsProtocol(int phy, std::uint8_t phyInterface, IGatewayDriver* driver, std::uint16_t traits,
                          int maxSendsPerBlock);
    ~CGatewayCommsProtocol() override;
    CGatewayCommsProtocol(const CGatewayCommsProtocol&) = delete;
    CGatewayCommsProtocol& operator=(const CGatewayCommsProtocol&) = delete;

    int Write(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
              ProgressCallback callback = nullptr, void* context = nullptr) override;
    int Read(std::uint8_t* buffer, int length, int area, std::uint32_t offset,
             ProgressCallback callback = nullptr, void* context = nullptr) override;
    int Verify(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
               ProgressCallback callback = nullptr, void* context = nullptr) override;
    int WriteSwapped(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                     ProgressCallback callback = nullptr, void* context = nullptr) override;
    int ReadSwapped(std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                    ProgressCallback callback = nullptr, void* context = nullptr) override;
    int VerifySwapped(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                      ProgressCallback callback = nullptr, void* context = nullptr) override;
    int EraseFlash(int area, std::uint32_t offset, int length) override;
    std::string GetDescription() override;
    int GetOverlapLimit() override;
    void SetResendNotice(ResendNotice notice) override { m_resendNotice = std::move(notice); }

    void SetMaxWriteBlockSize(int size) override;
    void SetMaxReadBlockSize(int size) override;
    virtual int GetMaxWriteBlockSize() { return m_maxWriteBlockSize; }
    virtual int GetMaxReadBlockSize() { return m_maxReadBlockSize; }
    // Obtains a handle and configures it for the transport's mode.
    virtual bool OpenHandle(unsigned bitsToSet, unsigned bitsToClear) = 0;
    virtual void OnDeviceReset();
    virtual void ConfigureHandle() = 0;
    // Raises the error of a reply's status (header byte 4): kind 6.
    [[noreturn]] virtual void ThrowResponseError(const std::string& context, const std::uint8_t* header);
    virtual bool IsRetryableStatus(const std::uint8_t* header);

    void SetFlags(std::uint32_t bits) { m_proto_traits |= bits; }
    void ClearFlags(std::uint32_t bits) { m_proto_traits &= ~bits; }
    // The traits with the driver's capability bits.
    std::uint32_t GetTraits();
    int GetMaxOutstanding() const { return m_maxOutstanding; }
    // At least 1 request is kept in flight.
    void SetMaxOutstanding(int count);
    void SetDataCrcRequired(bool required) { m_dataCrcRequired = required; }
    int GetState() const { return m_gw_state; }
    std::uint8_t GetHandle() const { return m_handle; }
    std::uint8_t GetSequence() const { return m_sequence; }
    bool IsInSync() const { return m_inSync; }
    IGatewayDriver* GetDriver() { return m_driver.get(); }

    void Connect(bool reset);
    void OpenWithHandleReset(bool automaticReset, unsigned bitsToSet, unsigned bitsToClear);
    bool EnsureHandle();
    void GWCloseHandle();
    void GWResetIfDriverClosed();
    // Status, gateway version and PHY version; false (and zeros) without a
    // handle or on a refusal.
    bool QueryVersion(std::uint8_t result[3]);
    void RequireVersion(int major, int minor);

    // How the protocol waits while the link settles; tests pass a clock.
    void SetPause(std::function<void(int milliseconds)> pause) { m_pause = std::move(pause); }

    std::uint8_t NextSequence();

protected:
    int m_phy;
    std::uint8_t m_phy_interface;
    std::uint32_t m_proto_traits;
    int m_gw_state = GWS_NO_HANDLE;

    void SendPacket(const std::uint8_t* header, int headerLength, const std::uint8_t* data = nullptr,
                    int dataLength = 0, bool swap = false);
    // Reads one reply header; fullHeader (room for expected bytes) gets a
    // copy when the header has exactly that length.
    void ReceiveHeader(int expectedLength, std::uint8_t header[5], std::uint8_t* fullHeader = nullptr);
    void ReceiveData(int length, bool withCrc, std::uint8_t* destination, bool swap);
    static bool IsAck(const std::uint8_t* header, int length, std::uint8_t command);
    int GWDoErase(int area, std::uint32_t offset, int length);
    void GWFlushDriver();
    void MarkOutOfSync() { m_inSync = false; }

private:
    struct CMemRequestBlock {
        int bufferOffset = 0;
        std::uint32_t startOffset = 0;
        std::uint32_t transferOffset = 0;
        std::uint16_t length = 0;
        std::uint8_t sequence = 0;
        std::int8_t m_retries = 0;
        std::int8_t sendCount = 0;
    };
    struct MemTransfer;

    void ResetState();
    void ReadMore(int target);
    void DropHeld(int count);
    void DropAllHeld() { m_incoming_buf_size = 0; }
    [[noreturn]] void StreamError(int code, const char* message);
    std::uint8_t NextSequence(const std::map<std::uint8_t, CMemRequestBlock>* inFlight);
    void Pause(int milliseconds);

    int GWDoMemoryOp(MemOp op, std::uint8_t* buffer, int length, int area, std::uint32_t offset, bool swap,
                     ProgressCallback callback, void* context);
    void FillWindow(MemTransfer& transfer);
    void ProcessReplies(MemTransfer& transfer);
    void SendMemRequest(MemTransfer& transfer, CMemRequestBlock& block);
    void RollBackRequests(MemTransfer& transfer);
    void GWFlushMemRequests(MemTransfer& transfer);
    bool OmitsDataCrc(MemOp op) const;
    void SendFlushRequest(std::uint8_t sequence);

    std::uint16_t m_minFrameLength = 10;
    int m_maxSendsPerBlock;
    ResendNotice m_resendNotice;
    std::uint8_t m_handle = 0;
    std::uint8_t m_sequence = 0;
    std::uint8_t m_maxOutstanding = 2;
    std::uint16_t m_writeFrameSize = 0;
    std::uint16_t m_readFrameSize = 0;
    bool m_dataCrcRequired = true;
    std::unique_ptr<std::uint8_t[]> m_sendBuffer;
    std::uint16_t m_sendBufferSize = 0;
    std::unique_ptr<std::uint8_t[]> m_receiveBuffer;
    std::uint16_t m_incoming_buf_size = 0;
    bool m_inSync = true;
    GatewayDriverPtr m_driver;
    std::function<void(int)> m_pause;
};

#pragma once

#include "service/gw/gateway_session.h"
#include "service/gw/progress.h"
#include "service/gw/protocol.h"

#include <cstdint>
#include <memory>

namespace qrn::gw {

// A CAN device's memory through a gateway in memory mode: streamed reads and
// writes, erase, rebase and an automatic response. Deleted through
// IProtocol::Release.
class IRQVProtocol {
public:
    virtual Result Open(std::uint16_t requestId, std::uint16_t responseId, std::uint8_t firstOpenParameter,
                        std::uint16_t writeChunk, std::uint16_t readChunk, std::uint8_t window,
                        std::uint8_t bitrateCode, bool takeOver, std::uint8_t secondOpenParameter) = 0;
    virtual Result Close() = 0;
    // Out counts may be null; progress sinks may be null.
    virtual Result Write(const std::uint8_t* source, std::uint32_t length, std::uint8_t area, std::uint32_t address,
                         std::uint32_t* written, IProgressSink* progress) = 0;
    virtual Result Read(std::uint8_t* destination, std::uint32_t length, std::uint8_t area, std::uint32_t address,
                        std::uint32_t* read, IProgressSink* progress) = 0;
    virtual Result Erase(std::uint8_t area, std::uint32_t address, std::uint32_t length, std::uint32_t timeout,
                         std::uint32_t* erased) = 0;
    // The bytes and the value mean what the device makes of them.
    virtual Result Rebase(std::uint8_t firstByte, std::uint16_t value, std::uint8_t secondByte,
                          std::uint8_t thirdByte) = 0;
    // At most 8 bytes are sent; 0 bytes turns the response off.
    virtual Result SetResponse(const std::uint8_t* data, std::uint8_t length) = 0;

protected:
    ~IRQVProtocol() = default;
};

class CRQVProtocol : public IRQVProtocol, public CProtocol {
public:
    // Starts the progress thread.
    explicit CRQVProtocol(std::shared_ptr<ITransport> transport);
    // Stops the progress thread; sends nothing.
    ~CRQVProtocol() override = default;

    Result Open(std::uint16_t requestId, std::uint16_t responseId, std::uint8_t firstOpenParameter,
                std::uint16_t writeChunk, std::uint16_t readChunk, std::uint8_t window, std::uint8_t bitrateCode,
                bool takeOver, std::uint8_t secondOpenParameter) override;
    Result Close() override;
    Result Write(const std::uint8_t* source, std::uint32_t length, std::uint8_t area, std::uint32_t address,
                 std::uint32_t* written, IProgressSink* progress) override;
    // A short answer still gives the count the length asked for.
    Result Read(std::uint8_t* destination, std::uint32_t length, std::uint8_t area, std::uint32_t address,
                std::uint32_t* read, IProgressSink* progress) override;
    Result Erase(std::uint8_t area, std::uint32_t address, std::uint32_t length, std::uint32_t timeout,
                 std::uint32_t* erased) override;
    Result Rebase(std::uint8_t firstByte, std::uint16_t value, std::uint8_t secondByte,
                  std::uint8_t thirdByte) override;
    Result SetResponse(const std::uint8_t* data, std::uint8_t length) override;

    const CGatewaySession& Session() const { return m_session; }

private:
    std::shared_ptr<ITransport> m_keepAlive;
    CGatewaySession m_session;
    std::uint16_t m_requestId = 0;
    std::uint16_t m_responseId = 0;
    std::uint8_t m_firstOpenParameter = 0;
    std::uint16_t m_writeChunk = 0;
    std::uint16_t m_readChunk = 0;
    std::uint8_t m_window = 0;
    std::unique_ptr<CProgress> m_progress;
};

} // namespace qrn::gw

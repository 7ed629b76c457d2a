#pragma once

#include "service/gw/can_record.h"
#include "service/gw/gateway_session.h"
#include "service/gw/protocol.h"

#include <cstdint>
#include <memory>

namespace qrn::gw {

// A gateway's CAN message mode: raw CAN messages received and transmitted
// through an identifier filter. Deleted through IProtocol::Release.
class IMsgProtocol {
public:
    virtual Result Open(std::uint32_t identifier, std::uint32_t mask, std::uint8_t firstOpenParameter,
                        std::uint16_t transmitChunk, std::uint16_t receiveChunk, std::uint8_t window,
                        std::uint8_t bitrateCode, bool standardIdentifiers, bool takeOver,
                        std::uint8_t secondOpenParameter) = 0;
    virtual Result Close() = 0;
    // `count` (may be null) gets the records received, after success only;
    // records that arrived stay in the destination either way.
    virtual Result Receive(CCanRecord* destination, std::uint32_t capacity, std::uint8_t option,
                           std::uint32_t* count) = 0;
    // `accepted` (may be null) gets the records the gateway took.
    virtual Result Transmit(const CCanRecord* records, std::uint32_t count, std::uint32_t* accepted) = 0;

protected:
    ~IMsgProtocol() = default;
};

// The identifier and mask words of the message-mode request.
std::uint32_t MessageIdentifierWord(std::uint32_t identifier, bool standardIdentifiers);
std::uint32_t MessageMaskWord(std::uint32_t mask, bool standardIdentifiers);

class CMsgProtocol : public IMsgProtocol, public CProtocol {
public:
    explicit CMsgProtocol(std::shared_ptr<ITransport> transport);
    // Sends nothing: callers close first.
    ~CMsgProtocol() override = default;

    Result Open(std::uint32_t identifier, std::uint32_t mask, std::uint8_t firstOpenParameter,
                std::uint16_t transmitChunk, std::uint16_t receiveChunk, std::uint8_t window,
                std::uint8_t bitrateCode, bool standardIdentifiers, bool takeOver,
                std::uint8_t secondOpenParameter) override;
    Result Close() override;
    // Refused on a client that holds no handle, before anything is sent.
    Result Receive(CCanRecord* destination, std::uint32_t capacity, std::uint8_t option,
                   std::uint32_t* count) override;
    Result Transmit(const CCanRecord* records, std::uint32_t count, std::uint32_t* accepted) override;

    const CGatewaySession& Session() const { return m_session; }

private:
    std::shared_ptr<ITransport> m_keepAlive;
    CGatewaySession m_session;
    std::uint8_t m_firstOpenParameter = 0;
    std::uint16_t m_transmitChunk = 0;
    std::uint16_t m_receiveChunk = 0;
    std::uint8_t m_window = 0;
};

} // namespace qrn::gw

#pragma once

#include "service/gw/gateway_frame.h"
#include "service/gw/result_codes.h"
#include "service/gw/transport.h"

#include <cstdint>

namespace qrn::gw {

// One exchange with a gateway, run to completion on the calling thread.
// Commands of one client share its sequence counter without a lock, so a
// client is used by one thread at a time.
class CCmd {
public:
    CCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint32_t timeout, std::uint32_t tries);
    virtual ~CCmd() = default;
    CCmd(const CCmd&) = delete;
    CCmd& operator=(const CCmd&) = delete;

    virtual Result Run() = 0;

protected:
    virtual void BuildRequest() = 0;
    // 0, or kResultTransportFailure.
    virtual Result SendRequest() = 0;
    // One checked response frame: header at its byte 0, the payload or null.
    // 0 taken, kResultNotThisCommand, or a result code.
    virtual Result ParseResponse(const std::uint8_t* header, const std::uint8_t* payload,
                                 std::uint32_t payloadLength) = 0;

    // The next response frame, reading the transport only when nothing is
    // left of the previous read: waits up to the milliseconds for the read
    // event. A frame is consumed only when it was taken or passed over;
    // bytes that do not make a good frame stay where they are.
    Result ReceiveResponse(std::uint32_t milliseconds);

    bool WriteBytes(const std::uint8_t* data, std::size_t length);

    ITransport* m_transport; // not owned
    std::uint8_t* m_sequence; // the client's counter
    std::uint8_t m_receive[kTransferBufferSize];
    std::uint32_t m_receivePosition = 0;
    std::uint32_t m_receiveCount = 0;
    std::uint32_t m_timeout;
    std::uint32_t m_tries;
};

// Whether answers to the command code carry a payload: examine and receive,
// whose answers have header length 7 and the payload length in header bytes
// 5 and 6, followed by the payload's CRC.
bool ResponseCarriesPayload(std::uint8_t code);

} // namespace qrn::gw

#include "service/gw/command.h"

#include "service/gw/crc.h"
#include "service/gw/tick_clock.h"

#include <cstring>

namespace qrn::gw {

namespace {

constexpr std::uint8_t kPayloadHeaderLength = 7;

} // namespace

bool ResponseCarriesPayload(std::uint8_t code)
{
    return code == command::kExamine || code == command::kReceive;
}

CCmd::CCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint32_t timeout, std::uint32_t tries)
    : m_transport(transport), m_sequence(sequenceCounter), m_timeout(timeout), m_tries(tries)
{
}

bool CCmd::WriteBytes(const std::uint8_t* data, std::size_t length)
{
    return m_transport->Write(data, static_cast<std::uint32_t>(length));
}

Result CCmd::ReceiveResponse(std::uint32_t milliseconds)
{
    if (m_receivePosition >= m_receiveCount) {
        if (!TickClock().WaitForEvent(m_transport->GetReadEvent(), milliseconds))
            return kResultNoAnswer;
        std::uint32_t count = 0;
        CQrnDiscoveryDeviceAddress source;
        if (!m_transport->ReadFrom(m_receive, sizeof m_receive, count, source))
            return kResultTransportFailure;
        m_receivePosition = 0;
        m_receiveCount = count > sizeof m_receive ? std::uint32_t(sizeof m_receive) : count;
    }
    const std::uint8_t* frame = m_receive + m_receivePosition;
    const std::uint32_t left = m_receiveCount - m_receivePosition;
    if (left < kSyncLength || std::memcmp(frame, kSync, kSyncLength) != 0)
        return kResultMalformed;

    const std::uint8_t* header = frame + kSyncLength;
    const std::uint32_t afterSync = left - kSyncLength;
    if (afterSync < kMinHeaderLength)
        return kResultMalformed;
    const std::uint8_t headerLength = header[0];
    if (headerLength < kMinHeaderLength || headerLength > kMaxHeaderLength
        || afterSync < std::uint32_t(headerLength) + kCrcLength)
        return kResultMalformed;
    if (Crc16(header, headerLength) != GetBig16(header + headerLength))
        return kResultHeaderCrc;
    if (!(header[1] & kResponseFlag))
        return kResultMalformed;

    const std::uint32_t headerFrame = kSyncLength + headerLength + kCrcLength;
    const std::uint8_t status = header[4];
    if (status != 0) {
        m_receivePosition += headerFrame;
        return StatusResult(status);
    }

    std::uint32_t payloadLength = 0;
    if (ResponseCarriesPayload(header[1] & kCommandMask)) {
        if (headerLength != kPayloadHeaderLength)
            return kResultMalformed;
        payloadLength = GetBig16(header + 5);
    }
    const std::uint8_t* payload = nullptr;
    std::uint32_t frameLength = headerFrame;
    if (payloadLength > 0) {
        if (left - headerFrame < payloadLength + kCrcLength)
            return kResultMalformed;
        payload = frame + headerFrame;
        if (Crc16(payload, payloadLength) != GetBig16(payload + payloadLength))
            return kResultMalformed;
        frameLength += payloadLength + kCrcLength;
    }

    const Result result = ParseResponse(header, payload, payloadLength);
    if (!Failed(result))
        m_receivePosition += frameLength;
    return result;
}

} // namespace qrn::gw

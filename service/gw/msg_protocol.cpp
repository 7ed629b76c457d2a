#include "service/gw/msg_protocol.h"

#include "service/gw/async_command.h"
#include "service/gw/gateway_frame.h"
#include "service/gw/sync_command.h"

namespace qrn::gw {

namespace {

// Gateways of this version know only the receive request without option.
constexpr std::uint8_t kVersionWithoutReceiveOption = 3;

} // namespace

std::uint32_t MessageIdentifierWord(std::uint32_t identifier, bool standardIdentifiers)
{
    return standardIdentifiers ? (identifier << kStandardIdentifierShift) | kStandardIdentifierFlag
                               : identifier | kExtendedIdentifierFlag;
}

std::uint32_t MessageMaskWord(std::uint32_t mask, bool standardIdentifiers)
{
    return standardIdentifiers ? mask << kStandardIdentifierShift : mask;
}

CMsgProtocol::CMsgProtocol(std::shared_ptr<ITransport> transport)
    : CProtocol(transport.get()), m_keepAlive(std::move(transport)), m_session(m_transport, m_keepAlive.get())
{
}

Result CMsgProtocol::Open(std::uint32_t identifier, std::uint32_t mask, std::uint8_t firstOpenParameter,
                          std::uint16_t transmitChunk, std::uint16_t receiveChunk, std::uint8_t window,
                          std::uint8_t bitrateCode, bool standardIdentifiers, bool takeOver,
                          std::uint8_t secondOpenParameter)
{
    m_firstOpenParameter = firstOpenParameter;
    m_transmitChunk = transmitChunk;
    m_receiveChunk = receiveChunk;
    m_window = window;
    const Result opened = m_session.OpenHandle(firstOpenParameter, secondOpenParameter, takeOver);
    if (Failed(opened))
        return opened;
    CMsgModeCmd mode(m_session.Transport(), m_session.SequenceCounter(), m_session.Handle(),
                     MessageIdentifierWord(identifier, standardIdentifiers),
                     MessageMaskWord(mask, standardIdentifiers), SentBitrateCode(bitrateCode));
    return m_session.FinishOpen(mode.Run());
}

Result CMsgProtocol::Close()
{
    return m_session.Close();
}

Result CMsgProtocol::Receive(CCanRecord* destination, std::uint32_t capacity, std::uint8_t option,
                             std::uint32_t* count)
{
    if (!m_session.IsOpen())
        return kResultTransportFailure;
    std::uint32_t received = 0;
    Result result;
    if (m_session.Version() == kVersionWithoutReceiveOption) {
        CRxCmdV3 receive(m_session.Transport(), m_session.SequenceCounter(), m_session.Handle(), m_receiveChunk,
                         m_window, capacity, destination, &received);
        result = receive.Run();
    } else {
        CRxCmd receive(m_session.Transport(), m_session.SequenceCounter(), m_session.Handle(), m_receiveChunk,
                       m_window, capacity, destination, &received, option);
        result = receive.Run();
    }
    if (!Failed(result) && count)
        *count = received;
    return result;
}

Result CMsgProtocol::Transmit(const CCanRecord* records, std::uint32_t count, std::uint32_t* accepted)
{
    if (!m_session.IsOpen())
        return kResultTransportFailure;
    std::uint32_t taken = 0;
    CTxCmd transmit(m_session.Transport(), m_session.SequenceCounter(), m_session.Handle(), m_transmitChunk,
                    m_window, records, count, &taken);
    const Result result = transmit.Run();
    if (!Failed(result) && accepted)
        *accepted = taken;
    return result;
}

} // namespace qrn::gw

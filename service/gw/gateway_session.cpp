#include "service/gw/gateway_session.h"

#include "service/gw/sync_command.h"

namespace qrn::gw {

namespace {

constexpr std::uint8_t kBitrateCodes = 6;
constexpr std::uint8_t kFirstCurrentVersion = 4;

Result OpenFailure(Result result)
{
    return result == kResultNoAnswer ? kResultOpenNotAnswered : result;
}

} // namespace

std::uint8_t SentBitrateCode(std::uint8_t code)
{
    return code >= kBitrateCodes ? 0 : code;
}

CGatewaySession::CGatewaySession(qrn::ITransport* byteTransport, ITransport* transport)
    : m_byteTransport(byteTransport), m_transport(transport)
{
}

Result CGatewaySession::OpenHandle(std::uint8_t firstParameter, std::uint8_t secondParameter, bool takeOver)
{
    if (!m_byteTransport->Open())
        return kResultTransportFailure;
    COpenCmd open(m_transport, &m_sequence, firstParameter, secondParameter, takeOver);
    Result result = open.Run();
    if (result == StatusResult(kStatusBadHeaderLength)) {
        COpenCmdV3 shortOpen(m_transport, &m_sequence, firstParameter, takeOver);
        result = shortOpen.Run();
        if (Failed(result))
            return OpenFailure(result);
        m_handle = shortOpen.RequestHandle();
    } else {
        if (Failed(result))
            return OpenFailure(result);
        m_handle = open.RequestHandle();
    }
    m_haveHandle = true;

    CVersionCmd version(m_transport, &m_sequence, m_handle);
    result = version.Run();
    if (Failed(result)) {
        Close();
        return result;
    }
    m_version = version.Version();
    m_secondVersion = version.SecondVersionByte();
    return result;
}

Result CGatewaySession::FinishOpen(Result modeResult)
{
    if (Failed(modeResult)) {
        Close();
        return modeResult;
    }
    return m_version < kFirstCurrentVersion ? kResultOldGateway : modeResult;
}

Result CGatewaySession::Close()
{
    Result result = 0;
    if (m_haveHandle) {
        CMinReqCmd close = MakeCloseCmd(m_transport, &m_sequence, m_handle);
        result = close.Run();
        if (!Failed(result)) {
            m_handle = 0;
            m_haveHandle = false;
        }
    }
    if (!m_byteTransport->Close())
        return kResultTransportFailure;
    return result;
}

} // namespace qrn::gw

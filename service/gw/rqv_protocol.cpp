#include "service/gw/rqv_protocol.h"

#include "service/gw/async_command.h"
#include "service/gw/sync_command.h"

namespace qrn::gw {

namespace {

// The sink is the transfer's only; it is gone again however the transfer
// ends.
class CSinkForTransfer {
public:
    CSinkForTransfer(CProgress& progress, IProgressSink* sink) : m_progress(progress) { m_progress.SetSink(sink); }
    ~CSinkForTransfer() { m_progress.SetSink(nullptr); }
    CSinkForTransfer(const CSinkForTransfer&) = delete;
    CSinkForTransfer& operator=(const CSinkForTransfer&) = delete;

private:
    CProgress& m_progress;
};

} // namespace

CRQVProtocol::CRQVProtocol(std::shared_ptr<ITransport> transport)
    : CProtocol(transport.get()), m_keepAlive(std::move(transport)), m_session(m_transport, m_keepAlive.get()),
      m_progress(std::make_unique<CProgress>())
{
}

Result CRQVProtocol::Open(std::uint16_t requestId, std::uint16_t responseId, std::uint8_t firstOpenParameter,
                          std::uint16_t writeChunk, std::uint16_t readChunk, std::uint8_t window,
                          std::uint8_t bitrateCode, bool takeOver, std::uint8_t secondOpenParameter)
{
    m_requestId = requestId;
    m_responseId = responseId;
    m_firstOpenParameter = firstOpenParameter;
    m_writeChunk = writeChunk;
    m_readChunk = readChunk;
    m_window = window;
    const Result opened = m_session.OpenHandle(firstOpenParameter, secondOpenParameter, takeOver);
    if (Failed(opened))
        return opened;
    CRQVModeCmd mode(m_session.Transport(), m_session.SequenceCounter(), m_session.Handle(), m_requestId,
                     m_responseId, SentBitrateCode(bitrateCode));
    return m_session.FinishOpen(mode.Run());
}

Result CRQVProtocol::Close()
{
    return m_session.Close();
}

Result CRQVProtocol::Write(const std::uint8_t* source, std::uint32_t length, std::uint8_t area,
                           std::uint32_t address, std::uint32_t* written, IProgressSink* progress)
{
    CSinkForTransfer reporting(*m_progress, progress);
    CSetCmd write(m_session.Transport(), m_session.SequenceCounter(), m_session.Handle(), m_writeChunk, m_window,
                  length, m_progress.get(), area, address, source);
    const Result result = write.Run();
    if (!Failed(result) && written)
        *written = length;
    return result;
}

Result CRQVProtocol::Read(std::uint8_t* destination, std::uint32_t length, std::uint8_t area,
                          std::uint32_t address, std::uint32_t* read, IProgressSink* progress)
{
    CSinkForTransfer reporting(*m_progress, progress);
    CExamineCmd examine(m_session.Transport(), m_session.SequenceCounter(), m_session.Handle(), m_readChunk,
                        m_window, length, m_progress.get(), area, address, destination);
    const Result result = examine.Run();
    if (!Failed(result) && read)
        *read = length;
    return result;
}

Result CRQVProtocol::Erase(std::uint8_t area, std::uint32_t address, std::uint32_t length, std::uint32_t timeout,
                           std::uint32_t* erased)
{
    CEraseCmd erase(m_session.Transport(), m_session.SequenceCounter(), m_session.Handle(), address, length, area,
                    timeout);
    const Result result = erase.Run();
    if (!Failed(result) && erased)
        *erased = length;
    return result;
}

Result CRQVProtocol::Rebase(std::uint8_t firstByte, std::uint16_t value, std::uint8_t secondByte,
                            std::uint8_t thirdByte)
{
    CRebaseCmd rebase(m_session.Transport(), m_session.SequenceCounter(), m_session.Handle(),
                      m_session.SecondVersionByte(), firstByte, value, secondByte, thirdByte);
    return rebase.Run();
}

Result CRQVProtocol::SetResponse(const std::uint8_t* data, std::uint8_t length)
{
    CSetRespCmd response(m_session.Transport(), m_session.SequenceCounter(), m_session.Handle(), data, length);
    return response.Run();
}

} // namespace qrn::gw

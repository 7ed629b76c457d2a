#include "service/gw/sync_command.h"

#include "service/gw/tick_clock.h"

#include <algorithm>
#include <cstring>

namespace qrn::gw {

namespace {

constexpr std::uint32_t kDefaultTimeout = 1000;
constexpr std::uint32_t kDefaultTries = 3;
constexpr std::uint32_t kCloseTimeout = 100;
constexpr std::uint8_t kTakeOverHandle = 0xFF;
// Header bytes 4 to 7 of an automatic-response request that sets one.
constexpr std::uint32_t kResponseOn = 0x40000000u;
constexpr std::uint8_t kMemoryMode = 1;
constexpr std::uint8_t kMessageMode = 2;

std::uint8_t OpenHandleByte(bool takeOver)
{
    return takeOver ? kTakeOverHandle : 0;
}

} // namespace

std::uint8_t ResponseByte(const std::uint8_t* header, std::uint8_t index)
{
    return index < header[0] ? header[index] : 0;
}

CSyncCmd::CSyncCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t headerLength,
                   std::uint8_t bus, std::uint8_t code, std::uint8_t handle, std::uint32_t timeout,
                   std::uint32_t tries)
    : CCmd(transport, sequenceCounter, timeout, tries)
{
    BeginFrame(m_request, headerLength, CommandByte(code, bus), handle);
}

Result CSyncCmd::Run()
{
    for (;;) {
        if (m_tries == 0)
            return kResultNoAnswer;
        --m_tries;
        BuildRequest();
        const Result sent = SendRequest();
        if (Failed(sent))
            return sent;
        Result result;
        do {
            result = ReceiveResponse(m_request.timeout.Remaining(TickClock().GetTickCount()));
        } while (result == kResultNotThisCommand);
        if (result != kResultNoAnswer)
            return result;
    }
}

void CSyncCmd::BuildRequest()
{
    FillParameters(m_request.Header());
    NumberFrame(m_request, *m_sequence, m_timeout);
}

Result CSyncCmd::SendRequest()
{
    m_request.sent = true;
    return WriteBytes(m_request.bytes, m_request.HeaderFrameSize()) ? 0 : kResultTransportFailure;
}

Result CSyncCmd::ParseResponse(const std::uint8_t* header, const std::uint8_t* payload,
                               std::uint32_t payloadLength)
{
    (void)payload;
    (void)payloadLength;
    if (header[3] != m_request.Sequence() || (header[1] & kCommandMask) != m_request.Command())
        return kResultNotThisCommand;
    return TakeResponse(header);
}

COpenCmd::COpenCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t firstParameter,
                   std::uint8_t secondParameter, bool takeOver)
    : CSyncCmd(transport, sequenceCounter, 6, kClientBus, command::kOpen, OpenHandleByte(takeOver),
               kDefaultTimeout, kDefaultTries),
      m_first(firstParameter), m_second(secondParameter)
{
}

void COpenCmd::FillParameters(std::uint8_t* header)
{
    header[4] = m_first;
    header[5] = m_second;
}

Result COpenCmd::TakeResponse(const std::uint8_t* header)
{
    m_request.Header()[2] = header[2];
    return 0;
}

COpenCmdV3::COpenCmdV3(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t firstParameter,
                       bool takeOver)
    : CSyncCmd(transport, sequenceCounter, 5, kClientBus, command::kOpen, OpenHandleByte(takeOver),
               kDefaultTimeout, kDefaultTries),
      m_first(firstParameter)
{
}

void COpenCmdV3::FillParameters(std::uint8_t* header)
{
    header[4] = m_first;
}

Result COpenCmdV3::TakeResponse(const std::uint8_t* header)
{
    m_request.Header()[2] = header[2];
    return 0;
}

CMinReqCmd::CMinReqCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t code, std::uint8_t bus,
                       std::uint8_t handle, std::uint32_t timeout, std::uint32_t tries)
    : CSyncCmd(transport, sequenceCounter, 4, bus, code, handle, timeout, tries)
{
}

CMinReqCmd MakeCloseCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t handle)
{
    return CMinReqCmd(transport, sequenceCounter, command::kClose, kClientBus, handle, kCloseTimeout, 1);
}

CMinReqCmd MakeFlushCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t bus,
                        std::uint8_t handle)
{
    return CMinReqCmd(transport, sequenceCounter, command::kFlush, bus, handle, kDefaultTimeout, kDefaultTries);
}

CVersionCmd::CVersionCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t handle)
    : CMinReqCmd(transport, sequenceCounter, command::kVersion, kClientBus, handle, kDefaultTimeout, kDefaultTries)
{
}

Result CVersionCmd::TakeResponse(const std::uint8_t* header)
{
    m_version = ResponseByte(header, 5);
    m_second = ResponseByte(header, 6);
    return 0;
}

CRQVModeCmd::CRQVModeCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t handle,
                         std::uint16_t requestId, std::uint16_t responseId, std::uint8_t bitrateCode)
    : CSyncCmd(transport, sequenceCounter, 16, kClientBus, command::kMode, handle, kDefaultTimeout, kDefaultTries),
      m_requestId(requestId), m_responseId(responseId), m_bitrate(bitrateCode)
{
}

void CRQVModeCmd::FillParameters(std::uint8_t* header)
{
    PutBig32(header + 4, (std::uint32_t(m_requestId) << kStandardIdentifierShift) | kStandardIdentifierFlag);
    PutBig32(header + 8, (std::uint32_t(m_responseId) << kStandardIdentifierShift) | kStandardIdentifierFlag);
    header[12] = kMemoryMode;
    header[13] = 0;
    header[14] = 0;
    header[15] = m_bitrate;
}

CMsgModeCmd::CMsgModeCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t handle,
                         std::uint32_t identifierWord, std::uint32_t maskWord, std::uint8_t bitrateCode)
    : CSyncCmd(transport, sequenceCounter, 16, kClientBus, command::kMode, handle, kDefaultTimeout, kDefaultTries),
      m_identifier(identifierWord), m_mask(maskWord), m_bitrate(bitrateCode)
{
}

void CMsgModeCmd::FillParameters(std::uint8_t* header)
{
    PutBig32(header + 4, m_identifier);
    PutBig32(header + 8, m_mask);
    header[12] = kMessageMode;
    header[13] = 0;
    header[14] = 0;
    header[15] = m_bitrate;
}

CEraseCmd::CEraseCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t handle,
                     std::uint32_t address, std::uint32_t length, std::uint8_t area, std::uint32_t timeout)
    : CSyncCmd(transport, sequenceCounter, 13, kClientBus, command::kErase, handle, timeout, kDefaultTries),
      m_address(address), m_length(length), m_area(area)
{
}

void CEraseCmd::FillParameters(std::uint8_t* header)
{
    PutBig32(header + 4, m_address);
    PutBig32(header + 8, m_length);
    header[12] = m_area;
}

CRebaseCmd::CRebaseCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t handle,
                       std::uint8_t secondVersionByte, std::uint8_t firstByte, std::uint16_t value,
                       std::uint8_t secondByte, std::uint8_t thirdByte)
    : CSyncCmd(transport, sequenceCounter, 10, kClientBus, command::kRebase, handle, kDefaultTimeout,
               kDefaultTries),
      m_version(secondVersionByte), m_first(firstByte), m_value(value), m_second(secondByte), m_third(thirdByte)
{
}

void CRebaseCmd::FillParameters(std::uint8_t* header)
{
    header[4] = m_version;
    header[5] = m_first;
    PutBig16(header + 6, m_value);
    header[8] = m_second;
    header[9] = m_third;
}

CSetRespCmd::CSetRespCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t handle,
                         const std::uint8_t* data, std::uint8_t length)
    : CSyncCmd(transport, sequenceCounter, 17, kClientBus, command::kSetResponse, handle, kDefaultTimeout,
               kDefaultTries),
      m_length(std::min<std::uint8_t>(length, sizeof m_data))
{
    if (data && m_length)
        std::memcpy(m_data, data, m_length);
    else
        m_length = 0;
}

void CSetRespCmd::FillParameters(std::uint8_t* header)
{
    PutBig32(header + 4, m_length ? kResponseOn : 0);
    header[8] = m_length;
    std::memcpy(header + 9, m_data, sizeof m_data);
}

} // namespace qrn::gw

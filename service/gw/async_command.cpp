#include "service/gw/async_command.h"

#include "service/gw/crc.h"
#include "service/gw/progress.h"
#include "service/gw/sync_command.h"
#include "service/gw/tick_clock.h"

#include <algorithm>
#include <cstring>

namespace qrn::gw {

namespace {

constexpr std::uint32_t kMemoryTimeout = 1000;
constexpr std::uint32_t kCanTimeout = 200;
constexpr std::uint32_t kTries = 3;
constexpr std::uint8_t kTransmitFlag = 1;

// The frame sends the bytes it covers, followed by their CRC.
void AttachCheckedPayload(CFrame& frame, const std::uint8_t* bytes)
{
    frame.payload = bytes;
    frame.payloadLength = frame.count;
    frame.payloadAttached = true;
    frame.hasPayloadCrc = true;
    PutBig16(frame.payloadCrc, Crc16(frame.payload, frame.payloadLength));
}

std::uint32_t RecordBytes(std::uint32_t records)
{
    return std::min(records, kMaxRecordsPerTransfer) * std::uint32_t(kWireCanRecordSize);
}

} // namespace

CAsyncCmd::CAsyncCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t headerLength,
                     std::uint8_t bus, std::uint8_t code, std::uint8_t handle, std::uint16_t chunk,
                     std::uint8_t window, std::uint32_t total, std::uint32_t timeout, std::uint32_t tries)
    : CCmd(transport, sequenceCounter, timeout, tries), m_headerLength(headerLength),
      m_commandByte(CommandByte(code, bus)), m_handle(handle), m_chunk(chunk), m_window(window), m_total(total)
{
}

Result CAsyncCmd::Run()
{
    Result result = 0;
    std::uint32_t tries = m_tries;
    while (tries > 0) {
        if (m_acknowledged >= m_total)
            break;
        BuildRequest();
        // Nothing to wait for and nothing left to ask, yet bytes are missing:
        // an answer took fewer than its frame carried, or frames were
        // dropped after a short read.
        if (m_outstanding.empty())
            return kResultMalformed;
        const Result sent = SendRequest();
        if (Failed(sent))
            return sent;
        do {
            result = ReceiveResponse(m_outstanding.front().timeout.Remaining(TickClock().GetTickCount()));
        } while (result == kResultNotThisCommand && !m_outstanding.empty());
        --tries;
        if (result == 0)
            tries = m_tries;
        if (result == kResultShortRead) {
            if (m_outstanding.empty())
                return result;
            m_outstanding.clear();
        }
        if (result != 0 && result != kResultNotThisCommand) {
            const Result flushed = Resync();
            if (Failed(flushed))
                return flushed;
        }
    }
    return result;
}

void CAsyncCmd::BuildRequest()
{
    while (!(!m_outstanding.empty() && m_outstanding.size() >= m_window) && m_requested < m_total) {
        std::uint32_t n = std::min<std::uint32_t>(m_total - m_requested, m_chunk);
        n -= n % m_granule;
        // A chunk smaller than one record covers nothing.
        if (n == 0)
            break;
        CFrame& frame = m_outstanding.emplace_back();
        BeginFrame(frame, m_headerLength, m_commandByte, m_handle);
        frame.offset = m_requested;
        frame.count = n;
        FillParameters(frame);
        NumberFrame(frame, *m_sequence, m_timeout);
        AttachPayload(frame);
        m_requested += n;
    }
}

Result CAsyncCmd::SendRequest()
{
    std::vector<std::uint8_t> buffer;
    buffer.reserve(kTransferBufferSize);
    for (CFrame& frame : m_outstanding) {
        if (frame.sent)
            continue;
        if (!buffer.empty() && buffer.size() + frame.WireSize() > kTransferBufferSize) {
            if (!WriteBytes(buffer.data(), buffer.size()))
                return kResultTransportFailure;
            buffer.clear();
        }
        buffer.insert(buffer.end(), frame.bytes, frame.bytes + frame.HeaderFrameSize());
        if (frame.payloadAttached) {
            buffer.insert(buffer.end(), frame.payload, frame.payload + frame.payloadLength);
            if (frame.hasPayloadCrc)
                buffer.insert(buffer.end(), frame.payloadCrc, frame.payloadCrc + kCrcLength);
        }
        frame.sent = true;
    }
    if (!buffer.empty() && !WriteBytes(buffer.data(), buffer.size()))
        return kResultTransportFailure;
    return 0;
}

std::deque<CFrame>::iterator CAsyncCmd::FindOutstanding(std::uint8_t sequence)
{
    return std::find_if(m_outstanding.begin(), m_outstanding.end(),
                        [sequence](const CFrame& frame) { return frame.Sequence() == sequence; });
}

Result CAsyncCmd::MatchResponse(const std::uint8_t* header)
{
    const auto found = FindOutstanding(header[3]);
    if (found == m_outstanding.end() || found->Command() != (header[1] & kCommandMask))
        return kResultNoOutstanding;
    return 0;
}

Result CAsyncCmd::ParseResponse(const std::uint8_t* header, const std::uint8_t* payload,
                                std::uint32_t payloadLength)
{
    if (MatchResponse(header) != 0)
        return kResultNotThisCommand;
    const auto found = FindOutstanding(header[3]);
    const CFrame frame = *found;
    m_outstanding.erase(found);
    return TakeAnswer(frame, header, payload, payloadLength);
}

Result CAsyncCmd::Resync()
{
    CMinReqCmd flush = MakeFlushCmd(m_transport, m_sequence, m_commandByte >> kBusShift, m_handle);
    const Result result = flush.Run();
    if (Failed(result))
        return result;
    for (CFrame& frame : m_outstanding) {
        frame.sent = false;
        NumberFrame(frame, *m_sequence, m_timeout);
    }
    return result;
}

CMemReqCmd::CMemReqCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t code,
                       std::uint8_t handle, std::uint16_t chunk, std::uint8_t window, std::uint32_t total,
                       CProgress* progress, std::uint8_t area, std::uint32_t address, std::uint8_t* buffer)
    : CAsyncCmd(transport, sequenceCounter, 12, kClientBus, code, handle, chunk, window, total, kMemoryTimeout,
                kTries),
      m_progress(progress), m_area(area), m_address(address), m_buffer(buffer)
{
}

void CMemReqCmd::FillParameters(CFrame& frame)
{
    std::uint8_t* header = frame.Header();
    PutBig32(header + 4, m_address + frame.offset);
    PutBig16(header + 8, static_cast<std::uint16_t>(frame.count));
    header[10] = m_area;
    // Bit 0 clear: the payload has its CRC.
    header[11] = 0;
}

void CMemReqCmd::ReportProgress()
{
    if (m_progress)
        m_progress->Update(m_acknowledged);
}

CExamineCmd::CExamineCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t handle,
                         std::uint16_t chunk, std::uint8_t window, std::uint32_t total, CProgress* progress,
                         std::uint8_t area, std::uint32_t address, std::uint8_t* destination)
    : CMemReqCmd(transport, sequenceCounter, command::kExamine, handle, chunk, window, total, progress, area,
                 address, destination)
{
}

Result CExamineCmd::TakeAnswer(const CFrame& frame, const std::uint8_t* header, const std::uint8_t* payload,
                               std::uint32_t payloadLength)
{
    (void)header;
    // Bytes beyond what the frame asked for have no place in the buffer.
    const std::uint32_t taken = std::min(payloadLength, frame.count);
    if (taken)
        std::memcpy(m_buffer + frame.offset, payload, taken);
    m_acknowledged += taken;
    ReportProgress();
    return payloadLength < frame.count ? kResultShortRead : 0;
}

CSetCmd::CSetCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t handle, std::uint16_t chunk,
                 std::uint8_t window, std::uint32_t total, CProgress* progress, std::uint8_t area,
                 std::uint32_t address, const std::uint8_t* source)
    : CMemReqCmd(transport, sequenceCounter, command::kSet, handle, chunk, window, total, progress, area, address,
                 const_cast<std::uint8_t*>(source))
{
}

void CSetCmd::AttachPayload(CFrame& frame)
{
    AttachCheckedPayload(frame, m_buffer + frame.offset);
}

Result CSetCmd::TakeAnswer(const CFrame& frame, const std::uint8_t* header, const std::uint8_t* payload,
                           std::uint32_t payloadLength)
{
    (void)header;
    (void)payload;
    (void)payloadLength;
    m_acknowledged += frame.payloadLength;
    ReportProgress();
    return 0;
}

CRxCmd::CRxCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t handle, std::uint16_t chunk,
               std::uint8_t window, std::uint32_t capacity, CCanRecord* destination, std::uint32_t* count,
               std::uint8_t option)
    : CRxCmd(transport, sequenceCounter, 7, handle, chunk, window, capacity, destination, count, option)
{
}

CRxCmd::CRxCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t headerLength,
               std::uint8_t handle, std::uint16_t chunk, std::uint8_t window, std::uint32_t capacity,
               CCanRecord* destination, std::uint32_t* count, std::uint8_t option)
    : CAsyncCmd(transport, sequenceCounter, headerLength, kClientBus, command::kReceive, handle, chunk, window,
                RecordBytes(capacity), kCanTimeout, kTries),
      m_destination(destination), m_count(count), m_option(option)
{
    m_granule = kWireCanRecordSize;
}

void CRxCmd::FillParameters(CFrame& frame)
{
    PutBig16(frame.Header() + 4, static_cast<std::uint16_t>(frame.count));
    frame.Header()[6] = m_option;
}

Result CRxCmd::TakeAnswer(const CFrame& frame, const std::uint8_t* header, const std::uint8_t* payload,
                          std::uint32_t payloadLength)
{
    (void)header;
    const std::uint32_t records = std::min(payloadLength, frame.count) / std::uint32_t(kWireCanRecordSize);
    CCanRecord* place = m_destination + frame.offset / kWireCanRecordSize;
    for (std::uint32_t i = 0; i < records; ++i)
        ConvertWireToCanRecord(payload + i * kWireCanRecordSize, place[i]);
    m_acknowledged += frame.count;
    *m_count += records;
    return 0;
}

CRxCmdV3::CRxCmdV3(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t handle,
                   std::uint16_t chunk, std::uint8_t window, std::uint32_t capacity, CCanRecord* destination,
                   std::uint32_t* count)
    : CRxCmd(transport, sequenceCounter, 6, handle, chunk, window, capacity, destination, count, 0)
{
}

void CRxCmdV3::FillParameters(CFrame& frame)
{
    PutBig16(frame.Header() + 4, static_cast<std::uint16_t>(frame.count));
}

CTxCmd::CTxCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t handle, std::uint16_t chunk,
               std::uint8_t window, const CCanRecord* records, std::uint32_t recordCount, std::uint32_t* accepted)
    : CAsyncCmd(transport, sequenceCounter, 7, kClientBus, command::kTransmit, handle, chunk, window,
                RecordBytes(recordCount), kCanTimeout, kTries),
      m_records(records), m_accepted(accepted), m_wire(m_total)
{
    m_granule = kWireCanRecordSize;
    for (std::uint32_t i = 0; i < m_total / kWireCanRecordSize; ++i)
        ConvertCanToWireRecord(m_records[i], m_wire.data() + i * kWireCanRecordSize);
}

void CTxCmd::FillParameters(CFrame& frame)
{
    PutBig16(frame.Header() + 4, static_cast<std::uint16_t>(frame.count));
    frame.Header()[6] = kTransmitFlag;
}

void CTxCmd::AttachPayload(CFrame& frame)
{
    AttachCheckedPayload(frame, m_wire.data() + frame.offset);
}

Result CTxCmd::TakeAnswer(const CFrame& frame, const std::uint8_t* header, const std::uint8_t* payload,
                          std::uint32_t payloadLength)
{
    (void)payload;
    (void)payloadLength;
    // The gateway cannot accept more than the frame carried.
    const std::uint32_t accepted =
        std::min<std::uint32_t>((ResponseByte(header, 5) << 8) | ResponseByte(header, 6), frame.count);
    m_acknowledged += accepted;
    *m_accepted += accepted / kWireCanRecordSize;
    return 0;
}

} // namespace qrn::gw

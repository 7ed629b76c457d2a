#include "comms/commsexception.h"
#include "comms/gateway_comms_protocol.h"

#include <algorithm>
#include <cstring>
#include <vector>

// One running transfer: its blocks not yet sent, those in flight by
// sequence number, and what the replies told so far.
struct CGatewayCommsProtocol::MemTransfer {
    MemOp op;
    std::uint8_t* buffer; // written only by reads
    int length;
    int area;
    bool swap;
    std::uint8_t command;
    ProgressCallback callback;
    void* context;
    std::deque<CMemRequestBlock> pending;
    std::map<std::uint8_t, CMemRequestBlock> inFlight;
    int acknowledged = 0;
    int finalLength = 0;
    bool shortSeen = false;
    // Replies that matched no request; bounded so that a peer cannot keep
    // the transfer going for ever.
    int unmatched = 0;
    int unmatchedLimit = 0;
};

namespace {

void PutLong(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

} // namespace

int CGatewayCommsProtocol::Write(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                                 ProgressCallback callback, void* context)
{
    try {
        return GWDoMemoryOp(MemOp::Write, const_cast<std::uint8_t*>(buffer), length, area, offset, false,
                            callback, context);
    } catch (const CCommsException& e) {
        e.RaisePrefixed("Error writing to device ");
        throw; // not reached
    }
}

int CGatewayCommsProtocol::Read(std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                                ProgressCallback callback, void* context)
{
    try {
        return GWDoMemoryOp(MemOp::Read, buffer, length, area, offset, false, callback, context);
    } catch (const CCommsException& e) {
        e.RaisePrefixed("Error reading from device. ");
        throw; // not reached
    }
}

int CGatewayCommsProtocol::Verify(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                                  ProgressCallback callback, void* context)
{
    try {
        return GWDoMemoryOp(MemOp::Verify, const_cast<std::uint8_t*>(buffer), length, area, offset, false,
                            callback, context);
    } catch (const CCommsException& e) {
        e.RaisePrefixed("Error while verifying device content ");
        throw; // not reached
    }
}

int CGatewayCommsProtocol::WriteSwapped(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                                        ProgressCallback callback, void* context)
{
    try {
        return GWDoMemoryOp(MemOp::Write, const_cast<std::uint8_t*>(buffer), length, area, offset, true,
                            callback, context);
    } catch (const CCommsException& e) {
        e.RaisePrefixed("Error writing to device ");
        throw; // not reached
    }
}

int CGatewayCommsProtocol::ReadSwapped(std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                                       ProgressCallback callback, void* context)
{
    try {
        return GWDoMemoryOp(MemOp::Read, buffer, length, area, offset, true, callback, context);
    } catch (const CCommsException& e) {
        e.RaisePrefixed("Error reading from device. ");
        throw; // not reached
    }
}

int CGatewayCommsProtocol::VerifySwapped(const std::uint8_t* buffer, int length, int area,
                                         std::uint32_t offset, ProgressCallback callback, void* context)
{
    try {
        return GWDoMemoryOp(MemOp::Verify, const_cast<std::uint8_t*>(buffer), length, area, offset, true,
                            callback, context);
    } catch (const CCommsException& e) {
        e.RaisePrefixed("Error while verifying device content ");
        throw; // not reached
    }
}

int CGatewayCommsProtocol::EraseFlash(int area, std::uint32_t offset, int length)
{
    try {
        GWDoErase(area, offset, (m_proto_traits & GW_TRAIT_ERASE_WITH_LENGTH) ? length : 0);
    } catch (const CCommsException& e) {
        GWResetIfDriverClosed();
        e.RaisePrefixed("Error while erasing Flash ");
        throw; // not reached
    }
    return length;
}

bool CGatewayCommsProtocol::OmitsDataCrc(MemOp op) const
{
    return !m_dataCrcRequired && m_phy == 0 && op != MemOp::Write;
}

int CGatewayCommsProtocol::GWDoMemoryOp(MemOp op, std::uint8_t* buffer, int length, int area,
                                        std::uint32_t offset, bool swap, ProgressCallback callback,
                                        void* context)
{
    if (!EnsureHandle())
        return -1;
    // A swapped transfer carries whole words only.
    if (swap)
        length &= ~1;
    if (length <= 0)
        return 0;
    MemTransfer t{op, buffer, length, area, swap, op == MemOp::Write ? gc_WRITE : gc_READ, callback, context,
                  {}, {}};
    int blockSize = op == MemOp::Write ? m_writeBlockSize : m_readBlockSize;
    if (swap)
        blockSize = std::max(2, blockSize & ~1);
    const bool retries = op == MemOp::Write ? (m_proto_traits & GW_TRAIT_RETRY_SEND) != 0
                                            : (m_proto_traits & GW_TRAIT_RETRY_READ) != 0;
    for (int at = 0; at < length; at += blockSize) {
        CMemRequestBlock block;
        block.bufferOffset = at;
        block.startOffset = offset;
        block.transferOffset = static_cast<std::uint32_t>(at);
        block.length = static_cast<std::uint16_t>(std::min(blockSize, length - at));
        block.m_retries = static_cast<std::int8_t>(retries ? std::clamp(m_Retries, 0, 127) : 0);
        t.pending.push_back(block);
    }
    t.unmatchedLimit = 16 + 4 * static_cast<int>(t.pending.size()) * std::max(1, m_maxSendsPerBlock);

    while (!t.pending.empty() || !t.inFlight.empty()) {
        try {
            FillWindow(t);
            ProcessReplies(t);
        } catch (const CCommsException& e) {
            GWResetIfDriverClosed();
            if (!m_driver->IsOpen())
                throw;
            if (m_inSync) {
                // Only the stream's own time-outs mean "no reply in time".
                const bool timedOut = dynamic_cast<const CGatewayCommsException*>(&e) && e.Kind() == 2
                                      && (e.Code() == 12 || e.Code() == 15);
                if (timedOut) {
                    RollBackRequests(t);
                    continue;
                }
                GWFlushMemRequests(t);
                throw;
            }
            try {
                GWFlushDriver();
            } catch (const CCommsException&) {
            }
            throw;
        }
        if (t.shortSeen && t.pending.empty() && t.inFlight.empty())
            break;
    }
    if (t.acknowledged != t.finalLength)
        throw CGatewayCommsException(19, "Intermediate block failure.");
    return t.finalLength;
}

void CGatewayCommsProtocol::FillWindow(MemTransfer& t)
{
    while (!t.pending.empty() && t.inFlight.size() < m_maxOutstanding) {
        CMemRequestBlock block = t.pending.front();
        t.pending.pop_front();
        block.sequence = NextSequence(&t.inFlight);
        auto& entered = t.inFlight[block.sequence];
        entered = block;
        SendMemRequest(t, entered);
    }
}

void CGatewayCommsProtocol::SendMemRequest(MemTransfer& t, CMemRequestBlock& block)
{
    std::uint8_t header[12];
    header[0] = 12;
    header[1] = static_cast<std::uint8_t>((m_phy << 5) | t.command);
    header[2] = m_handle;
    header[3] = block.sequence;
    PutLong(header + 4, block.startOffset + block.transferOffset);
    header[8] = static_cast<std::uint8_t>(block.length >> 8);
    header[9] = static_cast<std::uint8_t>(block.length);
    header[10] = static_cast<std::uint8_t>(t.area);
    header[11] = OmitsDataCrc(t.op) ? 1 : 0;
    if (t.op == MemOp::Write)
        SendPacket(header, 12, t.buffer + block.bufferOffset, block.length, t.swap);
    else
        SendPacket(header, 12);
    ++block.sendCount;
}

void CGatewayCommsProtocol::ProcessReplies(MemTransfer& t)
{
    for (;;) {
        if (t.inFlight.empty())
            return;
        if (t.inFlight.size() < m_maxOutstanding && !t.pending.empty())
            return;
        std::uint8_t header[5];
        std::uint8_t full[7] = {};
        ReceiveHeader(7, header, full);
        const bool commandMatches = (header[1] & 0x0F) == t.command;
        const bool memoryReply = commandMatches && header[0] == 7;
        bool haveBlock = false;
        CMemRequestBlock block;
        if (memoryReply) {
            const auto it = t.inFlight.find(header[3]);
            if (it != t.inFlight.end()) {
                block = it->second;
                haveBlock = true;
                t.inFlight.erase(it);
            }
        }
        if (!memoryReply || header[4] != gcs_ACK) {
            if (haveBlock && IsRetryableStatus(header) && --block.m_retries > 0) {
                t.pending.push_front(block);
                continue;
            }
            ThrowResponseError(commandMatches ? "Memory operation failed" : "Unexpected response", header);
        }
        int n = (full[5] << 8) | full[6];
        const bool withCrc = !OmitsDataCrc(t.op);
        if (haveBlock) {
            if (t.op == MemOp::Write ? !(m_proto_traits & GW_TRAIT_TRUST_SEND_RESPONSE_LEN)
                                     : !(m_proto_traits & GW_TRAIT_TRUST_READ_RESPONSE_LEN))
                n = block.length;
            if (t.op == MemOp::Write) {
                // A trusted length never counts more than the block sent.
                n = std::min<int>(n, block.length);
            } else if (t.op == MemOp::Read) {
                n = std::min({n, t.length - block.bufferOffset, static_cast<int>(block.length)});
                if (n > 0)
                    ReceiveData(n, withCrc, t.buffer + block.bufferOffset, t.swap);
            } else if (t.op == MemOp::Verify) {
                n = std::min({n, static_cast<int>(block.length), static_cast<int>(m_sendBufferSize)});
                if (n > 0) {
                    if (!m_sendBuffer)
                        m_sendBuffer = std::make_unique<std::uint8_t[]>(m_sendBufferSize);
                    ReceiveData(n, withCrc, m_sendBuffer.get(), t.swap);
                    const int compared = t.swap ? (n & ~1) : n;
                    if (std::memcmp(m_sendBuffer.get(), t.buffer + block.bufferOffset, compared) != 0)
                        throw CCommsVerifyException();
                }
            }
            if (n > 0) {
                if (t.shortSeen) {
                    if (block.transferOffset > static_cast<std::uint32_t>(t.finalLength) || n < block.length)
                        throw CGatewayCommsException(5, "Out of sequence short block.");
                } else if (n < block.length) {
                    t.shortSeen = true;
                    const std::uint32_t from = block.transferOffset;
                    t.pending.erase(std::remove_if(t.pending.begin(), t.pending.end(),
                                                   [from](const CMemRequestBlock& b) {
                                                       return b.transferOffset > from;
                                                   }),
                                    t.pending.end());
                }
                t.acknowledged += n;
                t.finalLength = std::max(t.finalLength, block.bufferOffset + n);
            }
        } else {
            if (++t.unmatched > t.unmatchedLimit) {
                DropAllHeld();
                m_inSync = false;
                StreamError(11, "Unrecognised data stream on device ");
            }
            if (t.op != MemOp::Write && n > 0)
                ReceiveData(n, withCrc, nullptr, false);
        }
        if (t.callback && !t.callback(t.context, t.acknowledged))
            throw CCommsAbortException();
        const int k = std::min<int>(m_maxOutstanding, 16);
        const auto lagging = t.inFlight.find(static_cast<std::uint8_t>(header[3] - k));
        if (lagging != t.inFlight.end())
            SendMemRequest(t, lagging->second);
    }
}

void CGatewayCommsProtocol::SendFlushRequest(std::uint8_t sequence)
{
    const std::uint8_t request[4] = {4, static_cast<std::uint8_t>((m_phy << 5) | gc_FLUSH), m_handle, sequence};
    SendPacket(request, 4);
}

void CGatewayCommsProtocol::RollBackRequests(MemTransfer& t)
{
    if (t.inFlight.empty())
        return;
    // Back into the queue in the order first sent: the numbers run on from
    // the widest gap between two in flight (wrapping past 255).
    std::vector<std::uint8_t> numbers;
    for (const auto& entry : t.inFlight)
        numbers.push_back(entry.first);
    const std::size_t count = numbers.size();
    std::size_t first = 0;
    int widest = -1;
    for (std::size_t i = 0; i < count; ++i) {
        const int gap = count == 1 ? 256 : static_cast<std::uint8_t>(numbers[(i + 1) % count] - numbers[i]);
        if (gap > widest) {
            widest = gap;
            first = (i + 1) % count;
        }
    }
    int sent = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sent = std::max(sent, static_cast<int>(t.inFlight[numbers[(first + i) % count]].sendCount));
        if (t.inFlight[numbers[(first + i) % count]].sendCount >= m_maxSendsPerBlock)
            throw CGatewayCommsException(
                20, "Maximum datagram retries exceeded. Connection is slow, unreliable or broken.");
    }
    if (m_resendNotice)
        m_resendNotice(sent + 1, m_maxSendsPerBlock);
    for (std::size_t i = count; i-- > 0;)
        t.pending.push_front(t.inFlight[numbers[(first + i) % count]]);
    t.inFlight.clear();

    CGatewayDriverTimeoutOverride longer(m_driver.get(), 1500);
    int failures = 0;
    for (;;) {
        const std::uint8_t sequence = NextSequence();
        std::uint8_t reply[5];
        try {
            SendFlushRequest(sequence);
            ReceiveHeader(5, reply);
        } catch (const CGatewayCommsException&) {
            if (++failures >= m_maxSendsPerBlock)
                throw;
            // A link gone silent answers no flush either: each wait is told.
            if (m_resendNotice)
                m_resendNotice(failures + 1, m_maxSendsPerBlock);
            continue;
        }
        if (IsAck(reply, 5, gc_FLUSH) && reply[3] == sequence)
            return;
        throw CGatewayCommsException(9, "Flush operation failed");
    }
}

void CGatewayCommsProtocol::GWFlushMemRequests(MemTransfer& t)
{
    const int expected = static_cast<int>(t.inFlight.size()) + 1;
    bool acknowledged = false;
    try {
        const std::uint8_t sequence = NextSequence(&t.inFlight);
        SendFlushRequest(sequence);
        for (int i = 0; i < expected; ++i) {
            std::uint8_t header[5];
            std::uint8_t full[7] = {};
            const int expectedLength = t.inFlight.empty() ? 5 : 7;
            ReceiveHeader(expectedLength, header, full);
            const bool memoryReply = (header[1] & 0x0F) == t.command && header[0] == 7;
            if (memoryReply && header[4] == gcs_ACK) {
                const auto it = t.inFlight.find(header[3]);
                int n = (full[5] << 8) | full[6];
                if (it != t.inFlight.end()) {
                    if (!(m_proto_traits & GW_TRAIT_TRUST_READ_RESPONSE_LEN))
                        n = it->second.length;
                    n = std::min<int>(n, it->second.length);
                    t.inFlight.erase(it);
                }
                if (t.op != MemOp::Write && n > 0)
                    ReceiveData(n, !OmitsDataCrc(t.op), nullptr, false);
                continue;
            }
            acknowledged = IsAck(header, 5, gc_FLUSH) && header[3] == sequence;
            break;
        }
    } catch (const CCommsException&) {
        acknowledged = false;
    }
    t.inFlight.clear();
    if (!acknowledged)
        throw CGatewayCommsException(9, "Flush operation failed");
}

void CGatewayCommsProtocol::GWFlushDriver()
{
    DropAllHeld();
    m_driver->Flush();
    Pause(1000);
}

int CGatewayCommsProtocol::GWDoErase(int area, std::uint32_t offset, int length)
{
    if (!EnsureHandle())
        return -1;
    std::uint8_t request[13];
    request[0] = 13;
    request[1] = static_cast<std::uint8_t>((m_phy << 5) | gc_ERASE);
    request[2] = m_handle;
    request[3] = NextSequence();
    PutLong(request + 4, offset);
    PutLong(request + 8, static_cast<std::uint32_t>(length));
    request[12] = static_cast<std::uint8_t>(area);
    std::uint8_t reply[5];
    {
        CGatewayDriverTimeoutOverride longer(m_driver.get(), 20000);
        try {
            SendPacket(request, 13);
            ReceiveHeader(5, reply);
        } catch (...) {
            m_driver->ClearTimeouts();
            throw;
        }
        m_driver->ClearTimeouts();
    }
    if (!IsAck(reply, 5, gc_ERASE))
        ThrowResponseError("Operation failed", reply);
    return length;
}

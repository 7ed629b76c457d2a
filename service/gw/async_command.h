#pragma once

#include "service/gw/can_record.h"
#include "service/gw/command.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace qrn::gw {

class CProgress;

// A stream of request frames for one transfer, several outstanding at once
// (the window), each answered on its own; a failed pass flushes and
// renumbers what is outstanding.
class CAsyncCmd : public CCmd {
public:
    CAsyncCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t headerLength, std::uint8_t bus,
              std::uint8_t code, std::uint8_t handle, std::uint16_t chunk, std::uint8_t window, std::uint32_t total,
              std::uint32_t timeout, std::uint32_t tries);

    Result Run() override;

    std::uint32_t Acknowledged() const { return m_acknowledged; }

protected:
    // Adds numbered frames until the window is full or the total is covered.
    void BuildRequest() override;
    // Packs every unsent frame into writes of at most the transfer buffer,
    // never splitting a frame.
    Result SendRequest() override;
    Result ParseResponse(const std::uint8_t* header, const std::uint8_t* payload,
                         std::uint32_t payloadLength) override;

    // 0 when an outstanding frame has the response's sequence number and
    // command code, else E_FAIL.
    virtual Result MatchResponse(const std::uint8_t* header);
    // Sets the payload of a frame that sends one.
    virtual void AttachPayload(CFrame& frame) { (void)frame; }
    // The parameters of a frame covering `frame.count` bytes at `frame.offset`.
    virtual void FillParameters(CFrame& frame) = 0;
    // What the answer to the frame (already taken off the outstanding ones)
    // gives.
    virtual Result TakeAnswer(const CFrame& frame, const std::uint8_t* header, const std::uint8_t* payload,
                              std::uint32_t payloadLength) = 0;

    // A flush on the transfer's bus and handle; then every outstanding frame
    // is unsent and numbered again.
    Result Resync();
    std::deque<CFrame>::iterator FindOutstanding(std::uint8_t sequence);

    std::uint32_t m_acknowledged = 0;
    std::uint32_t m_requested = 0;
    std::uint8_t m_headerLength;
    std::uint8_t m_commandByte;
    std::uint8_t m_handle;
    std::deque<CFrame> m_outstanding;
    std::uint16_t m_chunk;
    std::uint8_t m_window;
    std::uint32_t m_total;
    // Frames of CAN record commands cover whole records.
    std::uint32_t m_granule = 1;
};

// A memory transfer: frame k covers the bytes at the device address plus
// its offset.
class CMemReqCmd : public CAsyncCmd {
public:
    CMemReqCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t code, std::uint8_t handle,
               std::uint16_t chunk, std::uint8_t window, std::uint32_t total, CProgress* progress, std::uint8_t area,
               std::uint32_t address, std::uint8_t* buffer);

protected:
    void FillParameters(CFrame& frame) override;
    void ReportProgress();

    CProgress* m_progress; // not owned; may be null
    std::uint8_t m_area;
    std::uint32_t m_address;
    std::uint8_t* m_buffer; // the caller's
};

class CExamineCmd : public CMemReqCmd {
public:
    CExamineCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t handle, std::uint16_t chunk,
                std::uint8_t window, std::uint32_t total, CProgress* progress, std::uint8_t area,
                std::uint32_t address, std::uint8_t* destination);

protected:
    Result TakeAnswer(const CFrame& frame, const std::uint8_t* header, const std::uint8_t* payload,
                      std::uint32_t payloadLength) override;
};

class CSetCmd : public CMemReqCmd {
public:
    CSetCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t handle, std::uint16_t chunk,
            std::uint8_t window, std::uint32_t total, CProgress* progress, std::uint8_t area, std::uint32_t address,
            const std::uint8_t* source);

protected:
    void AttachPayload(CFrame& frame) override;
    Result TakeAnswer(const CFrame& frame, const std::uint8_t* header, const std::uint8_t* payload,
                      std::uint32_t payloadLength) override;
};

// CAN receive, 7-byte form with the receive option. Records of each answer
// land at the place of their frame in the destination.
class CRxCmd : public CAsyncCmd {
public:
    CRxCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t handle, std::uint16_t chunk,
           std::uint8_t window, std::uint32_t capacity, CCanRecord* destination, std::uint32_t* count,
           std::uint8_t option);

protected:
    CRxCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t headerLength, std::uint8_t handle,
           std::uint16_t chunk, std::uint8_t window, std::uint32_t capacity, CCanRecord* destination,
           std::uint32_t* count, std::uint8_t option);

    void FillParameters(CFrame& frame) override;
    Result TakeAnswer(const CFrame& frame, const std::uint8_t* header, const std::uint8_t* payload,
                      std::uint32_t payloadLength) override;

    CCanRecord* m_destination;
    std::uint32_t* m_count;
    std::uint8_t m_option;
};

// CAN receive for gateways of version 3: 6-byte form, no option.
class CRxCmdV3 : public CRxCmd {
public:
    CRxCmdV3(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t handle, std::uint16_t chunk,
             std::uint8_t window, std::uint32_t capacity, CCanRecord* destination, std::uint32_t* count);

protected:
    void FillParameters(CFrame& frame) override;
};

// CAN transmit of the caller's records, converted to wire records when the
// command is made.
class CTxCmd : public CAsyncCmd {
public:
    CTxCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t handle, std::uint16_t chunk,
           std::uint8_t window, const CCanRecord* records, std::uint32_t recordCount, std::uint32_t* accepted);

protected:
    void FillParameters(CFrame& frame) override;
    void AttachPayload(CFrame& frame) override;
    Result TakeAnswer(const CFrame& frame, const std::uint8_t* header, const std::uint8_t* payload,
                      std::uint32_t payloadLength) override;

private:
    const CCanRecord* m_records;
    std::uint32_t* m_accepted;
    std::vector<std::uint8_t> m_wire;
};

// The most records one transfer may carry: its total is 17 times the count.
inline constexpr std::uint32_t kMaxRecordsPerTransfer = 0xFFFFFFFFu / kWireCanRecordSize;

} // namespace qrn::gw

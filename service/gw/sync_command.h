#pragma once

#include "service/gw/command.h"

#include <cstdint>

namespace qrn::gw {

// One request, one matching response, the whole exchange tried a fixed
// number of times.
class CSyncCmd : public CCmd {
public:
    CSyncCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t headerLength, std::uint8_t bus,
             std::uint8_t code, std::uint8_t handle, std::uint32_t timeout, std::uint32_t tries);

    Result Run() override;

    // The request's handle byte as the run left it.
    std::uint8_t RequestHandle() const { return m_request.Header()[2]; }

protected:
    void BuildRequest() override;
    Result SendRequest() override;
    // Responses of other sequence numbers or commands are passed over.
    Result ParseResponse(const std::uint8_t* header, const std::uint8_t* payload,
                         std::uint32_t payloadLength) override;

    // The command's parameters, header bytes 4 onward.
    virtual void FillParameters(std::uint8_t* header) { (void)header; }
    // What the command takes from its matching response.
    virtual Result TakeResponse(const std::uint8_t* header)
    {
        (void)header;
        return 0;
    }

    CFrame m_request;
};

// A header byte of the response, 0 when the header is too short to have it.
std::uint8_t ResponseByte(const std::uint8_t* header, std::uint8_t index);

// The open request, 6-byte form.
class COpenCmd : public CSyncCmd {
public:
    COpenCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t firstParameter,
             std::uint8_t secondParameter, bool takeOver);

protected:
    void FillParameters(std::uint8_t* header) override;
    Result TakeResponse(const std::uint8_t* header) override;

private:
    std::uint8_t m_first;
    std::uint8_t m_second;
};

// The open request, 5-byte form, for gateways that refuse the 6-byte one.
class COpenCmdV3 : public CSyncCmd {
public:
    COpenCmdV3(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t firstParameter, bool takeOver);

protected:
    void FillParameters(std::uint8_t* header) override;
    Result TakeResponse(const std::uint8_t* header) override;

private:
    std::uint8_t m_first;
};

// A request of the header alone: close and flush.
class CMinReqCmd : public CSyncCmd {
public:
    CMinReqCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t code, std::uint8_t bus,
               std::uint8_t handle, std::uint32_t timeout, std::uint32_t tries);
};

CMinReqCmd MakeCloseCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t handle);
CMinReqCmd MakeFlushCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t bus,
                        std::uint8_t handle);

class CVersionCmd : public CMinReqCmd {
public:
    CVersionCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t handle);

    // Both 0 unless a status-0 answer gave them.
    std::uint8_t Version() const { return m_version; }
    std::uint8_t SecondVersionByte() const { return m_second; }

protected:
    Result TakeResponse(const std::uint8_t* header) override;

private:
    std::uint8_t m_version = 0;
    std::uint8_t m_second = 0;
};

// Memory mode: the device's request and response identifiers (11 bits).
class CRQVModeCmd : public CSyncCmd {
public:
    CRQVModeCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t handle, std::uint16_t requestId,
                std::uint16_t responseId, std::uint8_t bitrateCode);

protected:
    void FillParameters(std::uint8_t* header) override;

private:
    std::uint16_t m_requestId;
    std::uint16_t m_responseId;
    std::uint8_t m_bitrate;
};

// CAN message mode with its identifier and mask words.
class CMsgModeCmd : public CSyncCmd {
public:
    CMsgModeCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t handle,
                std::uint32_t identifierWord, std::uint32_t maskWord, std::uint8_t bitrateCode);

protected:
    void FillParameters(std::uint8_t* header) override;

private:
    std::uint32_t m_identifier;
    std::uint32_t m_mask;
    std::uint8_t m_bitrate;
};

class CEraseCmd : public CSyncCmd {
public:
    CEraseCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t handle, std::uint32_t address,
              std::uint32_t length, std::uint8_t area, std::uint32_t timeout);

protected:
    void FillParameters(std::uint8_t* header) override;

private:
    std::uint32_t m_address;
    std::uint32_t m_length;
    std::uint8_t m_area;
};

class CRebaseCmd : public CSyncCmd {
public:
    CRebaseCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t handle,
               std::uint8_t secondVersionByte, std::uint8_t firstByte, std::uint16_t value, std::uint8_t secondByte,
               std::uint8_t thirdByte);

protected:
    void FillParameters(std::uint8_t* header) override;

private:
    std::uint8_t m_version;
    std::uint8_t m_first;
    std::uint16_t m_value;
    std::uint8_t m_second;
    std::uint8_t m_third;
};

// The automatic response: at most 8 data bytes.
class CSetRespCmd : public CSyncCmd {
public:
    CSetRespCmd(ITransport* transport, std::uint8_t* sequenceCounter, std::uint8_t handle, const std::uint8_t* data,
                std::uint8_t length);

protected:
    void FillParameters(std::uint8_t* header) override;

private:
    std::uint8_t m_data[8] = {};
    std::uint8_t m_length;
};

} // namespace qrn::gw

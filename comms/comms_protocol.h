#pragma once

#include "platform/exception.h"

#include <cstdint>
#include <functional>
#include <string>

// Told, before a link sends again the requests that got no reply in time,
// which send that is and the most there will be: a link that goes quiet
// otherwise shows nothing while its own retries run out.
using ResendNotice = std::function<void(int send, int limit)>;

// Told the bytes done so far with the context it was given; false cancels the
// transfer. StageStepCallback (foundation/progress.h) is the usual one.
using ProgressCallback = bool (*)(void* context, int done);

// The user cancelled a transfer through its progress callback. Not a comms
// failure: nothing retries it and no layer prefixes it.
class CCommsAbortException : public Exception {
public:
    CCommsAbortException();
    explicit CCommsAbortException(const std::string& message);
};

// Device memory by area and byte offset: what every transport and every
// device comms object offers. Results are byte counts; failures are
// exceptions of the CCommsException family. The swapped forms exchange the
// two bytes of each 16-bit word between buffer and wire; with an odd length
// the last byte is not carried.
class CommsProtocol {
public:
    virtual ~CommsProtocol() = default;

    virtual int Write(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                      ProgressCallback callback = nullptr, void* context = nullptr) = 0;
    virtual int Read(std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                     ProgressCallback callback = nullptr, void* context = nullptr) = 0;
    virtual int Verify(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                       ProgressCallback callback = nullptr, void* context = nullptr) = 0;
    virtual int WriteSwapped(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                             ProgressCallback callback = nullptr, void* context = nullptr) = 0;
    virtual int ReadSwapped(std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                            ProgressCallback callback = nullptr, void* context = nullptr) = 0;
    virtual int VerifySwapped(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                              ProgressCallback callback = nullptr, void* context = nullptr) = 0;
    virtual int EraseFlash(int area, std::uint32_t offset, int length) = 0;
    virtual std::string GetDescription() = 0;
    // Memory requests the link keeps in flight at once; 0 when not pipelined.
    virtual int GetOverlapLimit() = 0;
    // An empty notice stops the telling. Links that never send again ignore it.
    virtual void SetResendNotice(ResendNotice notice) { (void)notice; }
};

// Base of the transports: how a large transfer is cut into blocks and how
// often a failed block is tried again.
class CTransportComms : public CommsProtocol {
public:
    CTransportComms();

    int GetOverlapLimit() override { return 0; }

    virtual void SetMaxWriteBlockSize(int size);
    virtual void SetMaxReadBlockSize(int size);
    // Outside 1 to the maximum the maximum is taken.
    virtual void SetWriteBlockSize(int size);
    virtual void SetReadBlockSize(int size);
    virtual int GetWriteBlockSize() { return m_writeBlockSize; }
    virtual int GetReadBlockSize() { return m_readBlockSize; }
    // A negative count restores the default.
    virtual void SetRetries(int retries);

protected:
    int m_maxWriteBlockSize = 0;
    int m_maxReadBlockSize = 0;
    int m_DefaultRetries = 3;
    int m_writeBlockSize = 0;
    int m_readBlockSize = 0;
    int m_Retries = 3;
};

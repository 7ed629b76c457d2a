#pragma once

#include "comms/comms_protocol.h"
#include "platform/can_interface.h"

#include <cstdint>
#include <memory>
#include <string>

// The CAN interface cable's driver, opened on the interface named by the
// setting "CAN Interface" (can0 when unset). Failures are CANException.
class CANVxd {
public:
    CANVxd();
    virtual ~CANVxd() = default;
    CANVxd(const CANVxd&) = delete;
    CANVxd& operator=(const CANVxd&) = delete;

    // The output count the driver reports.
    virtual int Control(std::uint32_t code, const std::uint8_t* in, int inSize, std::uint8_t* out, int outSize);

    int Configure(const std::uint8_t* record, std::uint8_t* out);
    int SetRemoteRequest(const std::uint8_t* record, std::uint8_t* out);
    int Write(const std::uint8_t* request, std::uint8_t* reply);
    int WriteSwapped(const std::uint8_t* request, std::uint8_t* reply);
    int Read(const std::uint8_t* request, std::uint8_t* reply);
    int ReadSwapped(const std::uint8_t* request, std::uint8_t* reply);

private:
    int ControlShort(std::uint32_t code, const std::uint8_t* in, int inSize, std::uint8_t* out);
    int ControlMemory(std::uint32_t code, const std::uint8_t* request, std::uint8_t* reply);

    std::unique_ptr<CanInterface> m_handle;
};

// The interface name setting.
std::string GetCanInterfaceName();

// A device reached through a CAN interface cable, without a gateway: one
// driver call per block, carrying the device's two identifiers.
class CCANComms : public CTransportComms {
public:
    CCANComms(std::int16_t requestId, std::int16_t responseId, bool allowShortReplies, int canMode);

    int Write(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
              ProgressCallback callback = nullptr, void* context = nullptr) override;
    int Read(std::uint8_t* buffer, int length, int area, std::uint32_t offset,
             ProgressCallback callback = nullptr, void* context = nullptr) override;
    int Verify(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
               ProgressCallback callback = nullptr, void* context = nullptr) override;
    int WriteSwapped(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                     ProgressCallback callback = nullptr, void* context = nullptr) override;
    int ReadSwapped(std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                    ProgressCallback callback = nullptr, void* context = nullptr) override;
    int VerifySwapped(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                      ProgressCallback callback = nullptr, void* context = nullptr) override;
    int EraseFlash(int area, std::uint32_t offset, int length) override;
    std::string GetDescription() override;

    virtual std::uint32_t GetLastStatus() { return m_lastStatus; }
    virtual void SetLastStatus(std::uint32_t status) { m_lastStatus = status; }
    CANVxd* GetCanDriver() { return m_driver.get(); }

private:
    using DriverCall = int (CANVxd::*)(const std::uint8_t*, std::uint8_t*);

    void InitialiseDriver();
    int GetDriverModeValue() const;
    void FillRequest(std::uint8_t* request, int area) const;
    void TransferWithRetry(DriverCall call, const std::uint8_t* request, std::uint8_t* reply);
    int WriteBlocks(const std::uint8_t* buffer, int length, int area, std::uint32_t offset, bool swap,
                    ProgressCallback callback, void* context);
    int ReadBlocks(std::uint8_t* buffer, int length, int area, std::uint32_t offset, bool swap,
                   ProgressCallback callback, void* context);
    int VerifyBlocks(const std::uint8_t* buffer, int length, int area, std::uint32_t offset, bool swap,
                     ProgressCallback callback, void* context);

    std::int16_t m_requestId;
    std::int16_t m_responseId;
    std::uint32_t m_lastStatus = 0;
    bool m_allowShortReplies;
    int m_canModeValue;
    std::unique_ptr<CANVxd> m_driver;
};

// The CAN device slots a CAN connection can name.
int GetCanSlotRequestId(int index);
int GetCanSlotResponseId(int index);
// The first slot of 0 to 14 with both identifiers; -1 when none.
int FindCanSlot(int requestId, int responseId);
std::string GetCanSlotName(int index);

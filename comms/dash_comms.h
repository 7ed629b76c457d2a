#pragma once

#include "comms/comms_factory.h"
#include "comms/device_comms.h"
#include "foundation/device_family.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

// Construction flags of CDashComms.
constexpr std::uint8_t kDashCommsInteractive = 0x1;      // wait window until a connection is made or cancelled
constexpr std::uint8_t kDashCommsRememberIdentity = 0x2; // read the identity right after connecting
constexpr std::uint8_t kDashCommsShortReplies = 0x4;     // block reads may be answered short

// The logger's device comms, made for one task over the current connection
// of the connection list, or around a transport the caller already has.
class CDashComms : public CDeviceComms {
public:
    // Connects to the current connection; raises the failures of connecting.
    CDashComms(std::uint8_t flags, const DeviceFamilyInfo* definition,
               const std::set<eHALT_REASON>& toleratedHaltReasons);
    // Takes over the transport; of the flags only the identity bit counts.
    CDashComms(std::unique_ptr<CTransportComms> transport, std::uint8_t flags, const DeviceFamilyInfo* definition,
               const std::set<eHALT_REASON>& toleratedHaltReasons);
    ~CDashComms() override;

    int Write(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
              ProgressCallback callback = nullptr, void* context = nullptr) override;
    int Read(std::uint8_t* buffer, int length, int area, std::uint32_t offset, ProgressCallback callback = nullptr,
             void* context = nullptr) override;
    int Verify(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
               ProgressCallback callback = nullptr, void* context = nullptr) override;
    int WriteSwapped(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                     ProgressCallback callback = nullptr, void* context = nullptr) override;
    int ReadSwapped(std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                    ProgressCallback callback = nullptr, void* context = nullptr) override;
    int VerifySwapped(const std::uint8_t* buffer, int length, int area, std::uint32_t offset,
                      ProgressCallback callback = nullptr, void* context = nullptr) override;
    // Over CAN, configuration and area 0 erases go in whole erase blocks.
    int EraseFlash(int area, std::uint32_t offset, int length) override;
    void CheckHalted() override { CheckHaltedDefault(); }

    void CreateTransport(bool interactive, bool allowShortReplies);
    std::unique_ptr<CTransportComms> ConnectUsbOrCan(const CCommsFactorySettings& settings);
    std::unique_ptr<CTransportComms> ConnectIp(const CCommsFactorySettings* settings);
    // The IP tuning values the discovered logger publishes, bounded to what
    // the gateway protocol can carry.
    void ApplyIpGatewayTuning(const std::string& serialNumber, CCommsFactorySettings& settings);

    bool IsExpectedDeviceType();
    void ResetDevice() { Reset(); }
    // The version that the identification text names after the prefix.
    bool GetFirmwareVersionText(std::string* version);

    const DeviceFamilyInfo* GetDefinition() const { return m_definition; }

private:
    void Setup(const DeviceFamilyInfo* definition);
    void RememberIdentity();

    const DeviceFamilyInfo* m_definition = nullptr;
};

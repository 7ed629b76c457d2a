#pragma once

#include "comms/passive_can_discovery.h"
#include "workflow/slave_firmware_services.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

class CDashComms;
class CDeviceComms;
class CGatewayToCANCommsProtocol;
class IGatewayDriver;
class IProgress;
struct HardwareTypeInfo;

// What a sender can do, fixed by its class.
constexpr std::uint8_t kSlaveFirmwareUpdatable = 0x01;
constexpr std::uint8_t kSlaveAlwaysRebased = 0x02;
constexpr std::uint8_t kSlaveProbedAtFixedAddress = 0x04;
constexpr std::uint8_t kSlaveLocal = 0x08;
constexpr std::uint8_t kSlaveViaGateway = 0x10;

// A slave's firmware against the file that comes with the program.
class IFirmwareUpgrader {
public:
    // GetFirmwareState's answers.
    static constexpr int kStateUnknown = 0;
    static constexpr int kUpdateRequired = 1;
    static constexpr int kOlderThanFile = 2;
    static constexpr int kNewerThanFile = 3;
    static constexpr int kFirmwareAcceptable = 4;
    // UpgradeDeviceFirmware's answers.
    static constexpr int kUpdated = 0;
    static constexpr int kNotReached = 1;
    static constexpr int kLoaderFailed = 2;
    static constexpr int kCommsFailureReported = 3;

    virtual int GetFirmwareState() = 0;
    // The reason of a failure goes to reason when given.
    virtual int UpgradeDeviceFirmware(std::string* reason) = 0;
    virtual void SetFirmwareOk(bool ok) = 0;

protected:
    ~IFirmwareUpgrader() = default;
};

// One slave of the configuration being sent: how to reach it, halt it,
// release it and write its configuration, and what the send has learnt of it.
class CGEXNETConfigSender {
public:
    CGEXNETConfigSender(std::uint8_t capabilities, const HardwareTypeInfo* row, const std::uint8_t* slot);
    virtual ~CGEXNETConfigSender();
    CGEXNETConfigSender(const CGEXNETConfigSender&) = delete;
    CGEXNETConfigSender& operator=(const CGEXNETConfigSender&) = delete;

    virtual bool IsExcluded() const { return m_state & kExcluded; }
    virtual bool IsIdentified() const { return m_state & kIdentified; }
    virtual bool IsHalted() const { return m_state & kHalted; }
    virtual bool IsFirmwareOk() const { return m_state & kFirmwareOk; }
    virtual bool IsRemote() const { return true; }
    virtual bool NeedsHaltAndRestart() const { return true; }
    // Null when the slave cannot be reached.
    virtual std::unique_ptr<CDeviceComms> CreateDeviceComms(bool keepAddress, bool suppressHaltCheck,
                                                            bool tolerateConfigHalts) = 0;
    // Writes the GEXNET block and hands it out when asked.
    virtual bool WriteConfiguration(CDeviceComms& comms, IProgress* progress, std::vector<std::uint8_t>* block);
    // True when the slave's firmware cannot work with this configuration.
    virtual bool CheckUpgradeRequired(CDeviceComms& comms);
    // Null for a slave whose firmware the program does not check.
    virtual IFirmwareUpgrader* GetFirmwareUpgrader() { return nullptr; }

    void SetProgress(IProgress* progress) { m_progress = progress; }
    IProgress* GetProgress() const { return m_progress; }
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetName() const { return m_name; }
    std::uint8_t GetCapabilities() const { return m_capabilities; }
    const HardwareTypeInfo* GetHardwareInfo() const { return m_row; }
    const std::uint8_t* GetSlot() const { return m_slot; }
    bool MatchesDevice(const CDeviceDiscoveryMessage& message) const;
    // Takes the message; identified when both its identifiers are set.
    void SetDiscoveryMessage(std::unique_ptr<CDeviceDiscoveryMessage> message);
    const CDeviceDiscoveryMessage* GetDiscoveryMessage() const { return m_discovery.get(); }
    void SetExcluded(bool excluded) { SetState(kExcluded, excluded); }

    bool HaltDevice();
    bool UnHaltDevice();
    // The block written, for the slot's stamp, when asked.
    bool Send(std::vector<std::uint8_t>* block);

    // A new gateway transport to the slave as discovery found it, or null.
    std::unique_ptr<CGatewayToCANCommsProtocol> ConnectGateway(bool keepAddress);
    // Through the current connection; raises CCommsException when there is
    // no route.
    static std::unique_ptr<CGatewayToCANCommsProtocol>
    OpenGatewayToCAN(std::uint16_t requestId, std::uint16_t responseId, std::uint8_t canBus,
                     std::uint8_t commsVersion, std::uint8_t deviceType, std::uint16_t serialNumber,
                     int maxWriteBlock, bool rebase);
    // Takes the open driver; null without one.
    static std::unique_ptr<CGatewayToCANCommsProtocol>
    ConnectCanGateway(IGatewayDriver* driver, std::uint16_t requestId, std::uint16_t responseId,
                      std::uint8_t canBus, std::uint8_t commsVersion, std::uint8_t deviceType,
                      std::uint16_t serialNumber, bool usbRoute, bool rebase);
    // The slave's 16-byte GEXNET_SIZES header, the halves of its size word in order.
    void Read_GEXNET_SIZES(CDeviceComms& comms, std::uint8_t* header);

protected:
    static constexpr std::uint8_t kIdentified = 0x01;
    static constexpr std::uint8_t kFirmwareOk = 0x02;
    static constexpr std::uint8_t kHalted = 0x04;
    static constexpr std::uint8_t kExcluded = 0x08;

    void SetState(std::uint8_t bit, bool on) { m_state = on ? (m_state | bit) : (m_state & ~bit); }
    // Tells the user of the failed operation once; the senders never retry.
    static void ReportFailure(const char* operation, const std::exception& e, CDeviceComms* comms);
    // Erase, write and verify swapped, with the usual stages.
    static void WriteArea(CDeviceComms& comms, IProgress* progress, int area, std::uint32_t eraseLength,
                          const std::vector<std::uint8_t>& bytes);

private:
    std::uint8_t m_capabilities;
    const HardwareTypeInfo* m_row;
    const std::uint8_t* m_slot;
    std::string m_name = "<UNKNOWN DEVICE>";
    IProgress* m_progress = nullptr;
    std::unique_ptr<CDeviceDiscoveryMessage> m_discovery;
    std::uint8_t m_state = 0;
};

// The slave at the PC connection itself.
class CLocalSlaveConfigSender : public CGEXNETConfigSender {
public:
    CLocalSlaveConfigSender(const HardwareTypeInfo* row, const std::uint8_t* slot);
    bool IsIdentified() const override { return true; }
    bool IsHalted() const override { return true; }
    bool IsFirmwareOk() const override { return true; }
    bool IsRemote() const override { return false; }
    bool NeedsHaltAndRestart() const override { return false; }
    std::unique_ptr<CDeviceComms> CreateDeviceComms(bool keepAddress, bool suppressHaltCheck,
                                                    bool tolerateConfigHalts) override;
};

// Slaves reached through a CAN gateway, with a firmware loader of their own.
class CRemoteSlaveConfigSender : public CGEXNETConfigSender, public IFirmwareUpgrader {
public:
    CRemoteSlaveConfigSender(std::uint8_t capabilities, SlaveLoaderKind loader, const HardwareTypeInfo* row,
                             const std::uint8_t* slot);
    ~CRemoteSlaveConfigSender() override;

    IFirmwareUpgrader* GetFirmwareUpgrader() override { return this; }
    int GetFirmwareState() override;
    int UpgradeDeviceFirmware(std::string* reason) override;
    void SetFirmwareOk(bool ok) override { SetState(kFirmwareOk, ok); }
    virtual int CheckUpgradeRecommended(CDeviceComms& comms);
    // The loader's HEX file in the program's folder.
    std::string GetFirmwareFilePath();
    SlaveLoaderKind GetLoaderKind() const { return m_loaderKind; }

protected:
    // Made on first use.
    ISlaveFirmwareLoader& Loader();

private:
    SlaveLoaderKind m_loaderKind;
    std::unique_ptr<ISlaveFirmwareLoader> m_loader;
};

class CGEXNETGEXConfigSender : public CRemoteSlaveConfigSender {
public:
    CGEXNETGEXConfigSender(const HardwareTypeInfo* row, const std::uint8_t* slot);
    std::unique_ptr<CDeviceComms> CreateDeviceComms(bool keepAddress, bool suppressHaltCheck,
                                                    bool tolerateConfigHalts) override;
};

class CGEXNETZGEXConfigSender : public CRemoteSlaveConfigSender {
public:
    CGEXNETZGEXConfigSender(const HardwareTypeInfo* row, const std::uint8_t* slot);
    std::unique_ptr<CDeviceComms> CreateDeviceComms(bool keepAddress, bool suppressHaltCheck,
                                                    bool tolerateConfigHalts) override;
};

// Loggers of the family serving as slaves: besides the GEXNET block they get
// a configuration image of their own.
class CGEXNETxQVConfigSender : public CRemoteSlaveConfigSender {
public:
    CGEXNETxQVConfigSender(int familyIndex, SlaveLoaderKind loader, const HardwareTypeInfo* row,
                           const std::uint8_t* slot);
    // Also when the slave expects another configuration version.
    bool CheckUpgradeRequired(CDeviceComms& comms) override;
    int GetFamilyIndex() const { return m_familyIndex; }
    std::unique_ptr<CDeviceComms> CreateDeviceComms(bool keepAddress, bool suppressHaltCheck,
                                                    bool tolerateConfigHalts) override;
    bool WriteConfiguration(CDeviceComms& comms, IProgress* progress, std::vector<std::uint8_t>* block) override;
    // A logger's comms over the gateway transport, with the family's record.
    static std::unique_ptr<CDashComms> MakeDashComms(std::unique_ptr<CGatewayToCANCommsProtocol> transport,
                                                     bool suppressHaltCheck, bool tolerateConfigHalts,
                                                     int familyIndex);
    // The slave logger's own image for that serial number; false when none.
    virtual bool BuildDeviceImage(std::uint32_t serialNumber, std::vector<std::uint8_t>& image);

protected:
    // The third generation restarts through the restart command word.
    virtual void AdjustTransport(CGatewayToCANCommsProtocol&) {}
    bool WriteDeviceImage(CDeviceComms& comms, IProgress* progress);

private:
    int m_familyIndex;
};

class CGEXNETRQV2ConfigSender : public CGEXNETxQVConfigSender {
public:
    CGEXNETRQV2ConfigSender(const HardwareTypeInfo* row, const std::uint8_t* slot);
};

class CGEXNETNQVConfigSender : public CGEXNETxQVConfigSender {
public:
    CGEXNETNQVConfigSender(const HardwareTypeInfo* row, const std::uint8_t* slot);
};

class CGEXNETxQV3ConfigSender : public CGEXNETxQVConfigSender {
public:
    using CGEXNETxQVConfigSender::CGEXNETxQVConfigSender;
    // Without a discovery message: finds the slave on its bus again.
    void RefreshDiscovery();

protected:
    void AdjustTransport(CGatewayToCANCommsProtocol& transport) override;
};

class CGEXNETRQV3ConfigSender : public CGEXNETxQV3ConfigSender {
public:
    CGEXNETRQV3ConfigSender(const HardwareTypeInfo* row, const std::uint8_t* slot,
                            SlaveLoaderKind loader = SlaveLoaderKind::RQV3);
};

class CGEXNETHQV3ConfigSender : public CGEXNETxQV3ConfigSender {
public:
    CGEXNETHQV3ConfigSender(const HardwareTypeInfo* row, const std::uint8_t* slot);
};

class CGEXNETBKYConfigSender : public CGEXNETxQV3ConfigSender {
public:
    CGEXNETBKYConfigSender(const HardwareTypeInfo* row, const std::uint8_t* slot);
};

class CGEXNETNQV3ConfigSender : public CGEXNETxQV3ConfigSender {
public:
    CGEXNETNQV3ConfigSender(const HardwareTypeInfo* row, const std::uint8_t* slot,
                            SlaveLoaderKind loader = SlaveLoaderKind::NQV3);
};

// The command word (area 6, offset 52) that holds the display logger while
// its display module is updated.
constexpr std::uint32_t kDisplayModuleUpdateWord = 52;
constexpr std::uint16_t kDisplayModuleUpdateCommand = 0x444D;

// A display logger: the logger's firmware and its display module's count
// together.
template <typename Base>
class CDmFirmwareUpgraderT : public Base {
public:
    CDmFirmwareUpgraderT(int displayModuleCode, SlaveLoaderKind loader, const HardwareTypeInfo* row,
                         const std::uint8_t* slot)
        : Base(row, slot, loader), m_displayModuleCode(displayModuleCode)
    {
    }
    int GetDisplayModuleCode() const { return m_displayModuleCode; }
    int GetFirmwareState() override;
    int UpgradeDeviceFirmware(std::string* reason) override;

private:
    int m_displayModuleCode;
};

class CGEXNETR480ConfigSender : public CDmFirmwareUpgraderT<CGEXNETRQV3ConfigSender> {
public:
    CGEXNETR480ConfigSender(const HardwareTypeInfo* row, const std::uint8_t* slot)
        : CDmFirmwareUpgraderT(37, SlaveLoaderKind::R480, row, slot)
    {
    }
};

class CGEXNETR420ConfigSender : public CDmFirmwareUpgraderT<CGEXNETNQV3ConfigSender> {
public:
    CGEXNETR420ConfigSender(const HardwareTypeInfo* row, const std::uint8_t* slot)
        : CDmFirmwareUpgraderT(36, SlaveLoaderKind::R420, row, slot)
    {
    }
};

extern template class CDmFirmwareUpgraderT<CGEXNETRQV3ConfigSender>;
extern template class CDmFirmwareUpgraderT<CGEXNETNQV3ConfigSender>;

// A sender for the slot, owned by the caller, or null when the slot gets
// none. The slot and its hardware row outlive the sender.
std::unique_ptr<CGEXNETConfigSender> CreateSlaveConfigSender(const std::uint8_t* slot);

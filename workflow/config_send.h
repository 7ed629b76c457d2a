#pragma once

#include "foundation/device_family.h"

#include <QString>

#include <cstdint>
#include <map>
#include <string>

class CConfigOpenSave;
class CCurrentConfiguration;
class CDashComms;
class CDeviceConfig;
class CDeviceConfigSender;
class CDeviceDiscoveryMessage;
class CGEXNETConfigSender;
class IMainFormFirmwareHelper;
class IProgress;

// Send Configuration: the checks of the configuration and of the connected
// logger, the peripherals found on its buses, and the halt, send and restart
// of the logger and its peripherals.
class CConfigSend {
public:
    // The firmware helper is not owned and may be null.
    CConfigSend(CCurrentConfiguration& current, CConfigOpenSave& openSave, IMainFormFirmwareHelper* firmwareHelper)
        : m_current(current), m_openSave(openSave), m_firmwareHelper(firmwareHelper)
    {
    }
    virtual ~CConfigSend() = default;
    CConfigSend(const CConfigSend&) = delete;
    CConfigSend& operator=(const CConfigSend&) = delete;

    // True when the logger took the configuration. Refuses a call while a
    // send runs (false, no message).
    bool SendConfiguration();
    // The send's device stages. HaltSystem answers whether the logger was
    // halted; the progress may be null.
    bool HaltSystem(CDeviceConfigSender& logger, CGEXNETConfigSender** senders, int count, IProgress* progress);
    // The senders' slots lie in the document's image, which takes their stamps.
    void SendSlaveConfigurations(CGEXNETConfigSender** senders, int count);
    // False when the halted logger did not come back.
    bool RestartSystem(CDeviceConfigSender& logger, bool loggerHalted, CGEXNETConfigSender** senders, int count,
                       IProgress* progress);

    // The gates before a send: the configuration lies in a file, and the
    // connected logger may take it. Each answers whether to go on.
    bool EnsureSavedBeforeSend();
    bool CheckConnectedDevice(IProgress* stage, CDeviceConfigSender& sender);
    bool CheckFirmwareFile(IProgress* section, CDeviceConfigSender& sender, const DeviceFamilyInfo& family,
                           CDashComms& comms);
    bool CheckDetails(IProgress* section, std::uint32_t serial);
    bool ConfirmSendChanges(IProgress* section, const DeviceFamilyInfo& family, std::uint32_t serial,
                            CDeviceConfigSender& sender, CDashComms& comms);
    // The rules the configuration must meet as a whole: the user conditions
    // of every device, then the KVR logger's peripherals.
    bool CheckUserConditions(IProgress* section);
    virtual bool CheckBeforeSend(IProgress* section, CDashComms* comms);
    // Buses in ascending order: at the limit refuses, near it asks.
    bool CheckCanBusLoads(const std::map<int, std::int64_t>& loads);
    // Connects to the current connection and proves the logger is of the
    // configuration's family; 0 when no attempt succeeded.
    std::uint32_t ReadLoggerSerialNumber();

    // Before a send: finds the listed slaves, tells of missing and surplus
    // devices and checks their firmware; false stops the send.
    bool DiscoverPeripherals(CGEXNETConfigSender** senders, int count, IProgress* progress);
    // The number of senders that count as found.
    int SearchPeripherals(CGEXNETConfigSender** senders, int count, IProgress* progress, std::string* surplus);
    bool DoActiveRQV2Discovery(CDeviceDiscoveryMessage** chain);
    int MatchDiscoveredToSenders(const CDeviceDiscoveryMessage* chain, CGEXNETConfigSender** senders, int count,
                                 std::string* surplus);
    // IDYES update now, IDNO go on without, IDCANCEL stop the send.
    int QueryUpgradeDeviceFirmware(CGEXNETConfigSender* sender);
    bool HasCanAddressConflict(CGEXNETConfigSender** senders, int count, int first,
                               const CDeviceDiscoveryMessage* message);
    bool VerifyUpdatedFirmware(CGEXNETConfigSender* sender);

private:
    // "Do you want to ..." on the main window's caption; true for Yes.
    bool AskSendAnyway(const QString& text, const QString& detail);
    // The logger's configuration kept read-only before it is replaced.
    bool BackUpDeviceConfiguration(CDeviceConfig& deviceDoc);

    CCurrentConfiguration& m_current;
    CConfigOpenSave& m_openSave;
    IMainFormFirmwareHelper* m_firmwareHelper;
};

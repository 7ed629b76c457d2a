#pragma once

#include <QString>

#include <memory>

class CMainFormDeviceConfigHelper;
class IMainFormFirmwareHelper;
class TFormMain;

// The single-instance name of this product.
inline constexpr const char* KvrSingleInstanceName = "OneInstance-KvrmanagerExe";

// What the KVR logger's device traits give the main window: its firmware and
// configuration helpers, its single-instance name and its network service
// types.
class IProductServices {
public:
    virtual ~IProductServices() = default;
    // The product's firmware helper.
    virtual std::unique_ptr<IMainFormFirmwareHelper> CreateFirmwareHelper() = 0;
    // The product's configuration helper over the main window and the
    // firmware helper (not owned).
    virtual std::unique_ptr<CMainFormDeviceConfigHelper> CreateDeviceConfigHelper(
        TFormMain& mainForm, IMainFormFirmwareHelper* firmwareHelper) = 0;
    virtual QString GetSingleInstanceName() = 0;
    // Adds every DNS-SD service type of the product family to the network
    // discovery, which starts looking for devices.
    virtual void RegisterDiscoveryServiceTypes() = 0;
};

// The KVR logger's, which the main window runs with unless a test gives fakes
// of its helpers, which talk to the logger and the disk.
IProductServices& KvrProductServices();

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
// types. The configuration helper is the workflow's; the firmware helper
// belongs to a subsystem not built in yet and its stand-in says so.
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

// The services in use: the installed ones, else the stand-ins.
IProductServices& GetProductServices();
// Installs services (not owned; null brings back the stand-ins) and returns the previous ones.
IProductServices* SetProductServices(IProductServices* services);

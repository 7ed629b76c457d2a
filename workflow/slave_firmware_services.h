#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CDeviceComms;
class IProgress;

// The firmware loader of each kind of slave.
enum class SlaveLoaderKind { RQV2, NQV, RQV3, HQV3, BKY, NQV3, R480, R420, GEX, ZGEX };

// What the slave senders use of a firmware loader; by default the firmware
// subsystem's loader of the slave's model.
class ISlaveFirmwareLoader {
public:
    virtual ~ISlaveFirmwareLoader() = default;
    // The HEX file's name, without folder.
    virtual std::string GetFileName() = 0;
    // 0 on success, else a code for ResultText.
    virtual int Program(const std::string& hexFilePath, CDeviceComms& comms, int flag, IProgress* progress,
                        int number) = 0;
    virtual std::string ResultText(int result) = 0;
    // The version after the loader's prefix, found without regard to case,
    // up to the next blank; false without prefix or blank.
    virtual bool FindInText(const std::string& text, std::string& version) = 0;
    // The version the HEX file carries; false when there is none.
    virtual bool FindInFile(const std::string& hexFilePath, std::string& version) = 0;
};

// What the slave senders use of the display module's updater.
class IDisplayModuleLoader {
public:
    virtual ~IDisplayModuleLoader() = default;
    virtual std::string GetFirmwareFileName() = 0;
    // The version supplied with the program; 0 when unknown.
    virtual std::uint16_t GetSuppliedVersion() = 0;
    // The running module's version word; false when it cannot be read.
    virtual bool ReadModuleVersion(std::uint16_t& version) = 0;
    virtual bool Upload(const std::string& path, IProgress* progress, bool keepPanelConfiguration) = 0;
    // After a failed upload, its reason.
    virtual std::string GetVersionText() = 0;
};

struct SlaveFirmwareServices {
    std::function<std::unique_ptr<ISlaveFirmwareLoader>(SlaveLoaderKind kind)> makeLoader;
    // With the display-module code: 37 for an R480, 36 for an R420.
    std::function<std::unique_ptr<IDisplayModuleLoader>(int displayModuleCode)> makeDisplayModuleLoader;
    // The "Update Firmware" options of a display-module update: true when
    // confirmed, with the choice to keep the panel configuration.
    std::function<bool(bool& keepPanelConfiguration)> askUpdateOptions;
};

// The installed services, else the defaults: each model's firmware loader;
// until the display subsystem installs its updater, making one raises
// Exception saying it is not available.
const SlaveFirmwareServices& GetSlaveFirmwareServices();
// Returns the services installed before.
SlaveFirmwareServices SetSlaveFirmwareServices(SlaveFirmwareServices services);

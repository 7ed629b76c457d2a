#pragma once

// What the send and its checks need around the helper: a firmware package
// on disk, the logging code's judgement of the log status, and the logger's
// configuration backups in a folder of the test's.
#include "config/document/config_image.h"
#include "config/document/device_config_t.h"
#include "firmware/main_form_firmware_helper.h"
#include "logging/log_image.h"
#include "tests/support/scoped_named_directories.h"
#include "tests/workflow/transfer_test_support.h"
#include "workflow/log_status_check.h"

#include <QTemporaryDir>

#include <string>

namespace workflowtest {

class FakeFirmware : public IMainFormFirmwareHelper {
public:
    std::string GetUpgradeFileName() override { return "kvr.pkg"; }
    std::string GetPackageVersion() override { return Version; }
    bool UpgradeFirmware(QWidget*) override { return false; }
    std::string Version;
};

// The logger as the current connection, running the firmware version given.
inline simlogger::SimLoggerOptions LoggerRunning(const std::string& version)
{
    simlogger::SimLoggerOptions options = transfertest::ConnectedLogger::Options();
    options.identification = "KVR V" + version + " build 4";
    // Message mode as the peripherals' discovery reads it.
    options.messageMaskFreesBits = true;
    return options;
}

// The logger holds the configuration as it got it at an earlier send, so that
// a send's checks find nothing to ask about.
inline void HoldAsSentBefore(simlogger::SimLogger& logger, const CDeviceConfig& configuration)
{
    CDeviceConfigT<Dev_WFT> inLogger;
    inLogger.CopyFrom(configuration);
    inLogger.WriteImage().SetWord(config_image::kInitialConfigOffset, 1);
    inLogger.UpdateImageCrc();
    transfertest::StoreSwapped(logger, 0,
                               transfertest::Bytes(inLogger.GetImage(), inLogger.GetImage() + inLogger.GetImageSize()));
}

struct InstalledLogStatusCheck {
    InstalledLogStatusCheck()
        : previous(SetLogStatusCheck(
              [](const std::uint8_t* status) { return HasRetrievableData(LogStatus::Decode(status)); }))
    {
    }
    ~InstalledLogStatusCheck() { SetLogStatusCheck(previous); }
    InstalledLogStatusCheck(const InstalledLogStatusCheck&) = delete;
    InstalledLogStatusCheck& operator=(const InstalledLogStatusCheck&) = delete;
    LogStatusCheck previous;
};

struct DeviceBackupFolder {
    DeviceBackupFolder() { Folders.Set(KvrConfigFromDashBackupsDir, Folder.path().toStdString()); }
    QTemporaryDir Folder;
    kvrtest::ScopedNamedDirectories Folders;
};

} // namespace workflowtest

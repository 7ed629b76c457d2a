#pragma once

#include <string>

class QWidget;

// The main window's access to the logger's firmware upgrade package. Made for
// the main window by the device family and owned by it.
class IMainFormFirmwareHelper {
public:
    virtual ~IMainFormFirmwareHelper() = default;
    // The upgrade package's file name.
    virtual std::string GetUpgradeFileName() = 0;
    // The version of that package in the program's folder; "" when not found.
    virtual std::string GetPackageVersion() = 0;
    // Runs the firmware upgrade with its own windows and messages; true when
    // the package was installed. Unattended (the comms reporter quiet) it
    // asks for no other package and its window closes when it fails.
    virtual bool UpgradeFirmware(QWidget* owner) = 0;
};

// Base of the main window's firmware helpers.
class CMainFormFirmwareHelper : public IMainFormFirmwareHelper {
public:
    ~CMainFormFirmwareHelper() override = default;
};

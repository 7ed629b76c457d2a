#pragma once

#include "platform/registry.h"
#include "platform/window_placement.h"

#include <QString>

#include <string>

class QWidget;

// Where the program's settings live: the vendor key, the product and version
// keys of the program and the discovery service, and window placements kept
// as ten integer values in an open key.

// The program's settings version, "1.7".
QString GetAppVersionKey();
QString GetSettingsVersion();
// \Software\Quarn\<product>
std::string GetProductKeyPath(const std::string& product);
// \Software\Quarn\<product>\<version>
std::string GetVersionKeyPath(const std::string& product, const std::string& version);
// \Software\Quarn\KVR Manager\1.7
std::string GetAppKeyPath();

// Each of these sets the accessor's root and rights (full access for the
// user's keys, read access for the machine's), opens the key, creating it
// when missing, and leaves the accessor on it. On failure the accessor is on
// no key and Exception "Cannot access vendor registry key" or "Cannot access
// application registry key" is raised.
void OpenVendorUserKey(TRegistry& reg);
void OpenVendorMachineKey(TRegistry& reg);
void OpenVersionKey(TRegistry& reg, HKEY root, const std::string& product, const QString& version);
// Always asks for full access, whatever the root.
void OpenProductKey(TRegistry& reg, HKEY root, const std::string& product);
void OpenAppUserKey(TRegistry& reg);
void OpenAppUserKeyWrap(TRegistry& reg);
void OpenAppMachineKey(TRegistry& reg);
void OpenAppUserSubKey(TRegistry& reg, const QString& version);
void OpenAppMachineSubKey(TRegistry& reg, const QString& version);
void OpenProductUserKey(TRegistry& reg);

// The newest other settings version installed on the machine: of the product
// key's sub-keys, sorted as texts without regard to case, the last that is not
// the current version and reads as a number other than 0; "" when none is.
QString FindInstalledVersionKey();
// The newest version key of the discovery service on the machine, chosen as
// above among those that open; the accessor is left on it. Raises Exception
// "Cannot access application registry key" when there is none.
QString FindDiscoveryVersionKey(TRegistry& reg);

// The ten values "Flags", "ShowCmd", "MinPosX", "MinPosY", "MaxPosX",
// "MaxPosY", "Left", "Top", "Right", "Bottom" in the open key.
void SaveWindowPlacement(TRegistry& reg, const QWidget* window);
// False, with nothing applied, when any value is missing or not an integer.
bool RestoreWindowPlacement(TRegistry& reg, QWidget* window);
// False, leaving the record as it was, when any value is missing or not an integer.
bool ReadWindowPlacement(TRegistry& reg, WINDOWPLACEMENT& placement);

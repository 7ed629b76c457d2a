#include "foundation/registry_keys.h"

#include "platform/ansi_text.h"

#include <QWidget>

#include <algorithm>

namespace {

const char* const kVendorKey = "\\Software\\Quarn";
const char* const kProductName = "KVR Manager";
const char* const kDiscoveryKey = "\\Software\\Quarn\\Discovery";
constexpr int kSettingsMajor = 1;
constexpr int kSettingsMinor = 7;

const char* const kVendorKeyFailure = "Cannot access vendor registry key";
const char* const kAppKeyFailure = "Cannot access application registry key";

REGSAM AccessFor(HKEY root)
{
    return root == HKEY_CURRENT_USER ? KEY_ALL_ACCESS : KEY_READ;
}

void OpenOrRaise(TRegistry& reg, HKEY root, REGSAM access, const std::string& path, const char* failure)
{
    reg.SetRootKey(root);
    reg.SetAccess(access);
    if (!reg.OpenKey(AnsiToUnicode(path), true)) {
        reg.CloseKey();
        throw Exception(failure);
    }
}

// A version key's name read as a number; 0 when it is none.
double VersionNumber(const QString& name)
{
    bool ok = false;
    const double value = name.toDouble(&ok);
    return ok ? value : 0.0;
}

QStringList SortedKeyNames(TRegistry& reg)
{
    QStringList names = reg.GetKeyNames();
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

const char* const kPlacementNames[10] = {"Flags",   "ShowCmd", "MinPosX", "MinPosY", "MaxPosX",
                                         "MaxPosY", "Left",    "Top",     "Right",   "Bottom"};

} // namespace

QString GetAppVersionKey()
{
    return QString::number(kSettingsMajor) + QLatin1Char('.') + QString::number(kSettingsMinor);
}

QString GetSettingsVersion()
{
    return GetAppVersionKey();
}

std::string GetProductKeyPath(const std::string& product)
{
    return std::string(kVendorKey) + "\\" + product;
}

std::string GetVersionKeyPath(const std::string& product, const std::string& version)
{
    return GetProductKeyPath(product) + "\\" + version;
}

std::string GetAppKeyPath()
{
    return GetVersionKeyPath(kProductName, UnicodeToAnsi(GetSettingsVersion()));
}

void OpenVendorUserKey(TRegistry& reg)
{
    OpenOrRaise(reg, HKEY_CURRENT_USER, KEY_ALL_ACCESS, kVendorKey, kVendorKeyFailure);
}

void OpenVendorMachineKey(TRegistry& reg)
{
    OpenOrRaise(reg, HKEY_LOCAL_MACHINE, KEY_READ, kVendorKey, kVendorKeyFailure);
}

void OpenVersionKey(TRegistry& reg, HKEY root, const std::string& product, const QString& version)
{
    OpenOrRaise(reg, root, AccessFor(root), GetVersionKeyPath(product, UnicodeToAnsi(version)), kAppKeyFailure);
}

void OpenProductKey(TRegistry& reg, HKEY root, const std::string& product)
{
    OpenOrRaise(reg, root, KEY_ALL_ACCESS, GetProductKeyPath(product), kAppKeyFailure);
}

void OpenAppUserKey(TRegistry& reg)
{
    OpenOrRaise(reg, HKEY_CURRENT_USER, KEY_ALL_ACCESS, GetAppKeyPath(), kAppKeyFailure);
}

void OpenAppUserKeyWrap(TRegistry& reg)
{
    OpenAppUserKey(reg);
}

void OpenAppMachineKey(TRegistry& reg)
{
    OpenOrRaise(reg, HKEY_LOCAL_MACHINE, KEY_READ, GetAppKeyPath(), kAppKeyFailure);
}

void OpenAppUserSubKey(TRegistry& reg, const QString& version)
{
    OpenVersionKey(reg, HKEY_CURRENT_USER, kProductName, version);
}

void OpenAppMachineSubKey(TRegistry& reg, const QString& version)
{
    OpenVersionKey(reg, HKEY_LOCAL_MACHINE, kProductName, version);
}

void OpenProductUserKey(TRegistry& reg)
{
    OpenProductKey(reg, HKEY_CURRENT_USER, kProductName);
}

QString FindInstalledVersionKey()
{
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    reg.SetAccess(KEY_READ);
    if (!reg.OpenKey(AnsiToUnicode(GetProductKeyPath(kProductName)), false))
        return QString();
    const QString current = GetSettingsVersion();
    const QStringList names = SortedKeyNames(reg);
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (*it != current && VersionNumber(*it) != 0.0)
            return *it;
    }
    return QString();
}

QString FindDiscoveryVersionKey(TRegistry& reg)
{
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    reg.SetAccess(KEY_READ);
    if (!reg.OpenKey(kDiscoveryKey, false)) {
        reg.CloseKey();
        throw Exception(kAppKeyFailure);
    }
    const QStringList names = SortedKeyNames(reg);
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        // A failed open leaves the accessor on the discovery key for the next name.
        if (VersionNumber(*it) != 0.0 && reg.OpenKey(*it, false))
            return *it;
    }
    reg.CloseKey();
    throw Exception(kAppKeyFailure);
}

void SaveWindowPlacement(TRegistry& reg, const QWidget* window)
{
    WINDOWPLACEMENT placement;
    if (!GetWindowPlacement(window, &placement))
        return;
    const int values[10] = {int(placement.flags),          int(placement.showCmd),
                            placement.ptMinPosition.x,     placement.ptMinPosition.y,
                            placement.ptMaxPosition.x,     placement.ptMaxPosition.y,
                            placement.rcNormalPosition.left, placement.rcNormalPosition.top,
                            placement.rcNormalPosition.right, placement.rcNormalPosition.bottom};
    for (int i = 0; i < 10; ++i)
        reg.WriteInteger(kPlacementNames[i], values[i]);
}

bool ReadWindowPlacement(TRegistry& reg, WINDOWPLACEMENT& placement)
{
    int values[10];
    try {
        for (int i = 0; i < 10; ++i)
            values[i] = reg.ReadInteger(kPlacementNames[i]);
    } catch (const ERegistryException&) {
        return false;
    }
    WINDOWPLACEMENT read;
    read.length = WINDOWPLACEMENT_LENGTH;
    read.flags = std::uint32_t(values[0]);
    read.showCmd = std::uint32_t(values[1]);
    read.ptMinPosition = WindowPoint{values[2], values[3]};
    read.ptMaxPosition = WindowPoint{values[4], values[5]};
    read.rcNormalPosition = WindowRect{values[6], values[7], values[8], values[9]};
    placement = read;
    return true;
}

bool RestoreWindowPlacement(TRegistry& reg, QWidget* window)
{
    WINDOWPLACEMENT placement;
    if (!ReadWindowPlacement(reg, placement))
        return false;
    return SetWindowPlacement(window, placement);
}

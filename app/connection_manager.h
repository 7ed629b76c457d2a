#pragma once

#include <string>

// The PC-to-device connections as the main window shows and chooses them.
// They belong to the device communications, which are not built in yet;
// until they are, the program-wide list is empty and says so when loaded.

// One connection of the list.
class CDeviceConnectionInfo {
public:
    virtual ~CDeviceConnectionInfo() = default;
    // 8-bit text.
    virtual std::string GetName() const = 0;
    // "USB/CAN 0x%03X,0x%03X" (or "Unknown CAN device") for the CAN kinds,
    // "IP to Device %u" with the serial number for IP connections.
    virtual std::string GetDescription() const = 0;
};

// The program-wide list of connections and which one is current.
class CDeviceConnectionMgr {
public:
    virtual ~CDeviceConnectionMgr() = default;
    // Clears the list and reads the connections and the current index from
    // the registry key "KVR Connections".
    virtual void Load() = 0;
    // Rewrites the connections key, current index included.
    virtual void Save() = 0;
    virtual int GetCount() const = 0;
    // Null when there is none.
    virtual CDeviceConnectionInfo* GetCurrentConnection() const = 0;
    // -1 for none.
    virtual int GetCurrentIndex() const = 0;
    // Ignored when out of range; nothing is saved.
    virtual void SetCurrentIndex(int index) = 0;
    // Names compare without regard to case; null when none matches.
    virtual CDeviceConnectionInfo* FindByName(const std::string& name) const = 0;
    // A connection not in the list changes nothing; nothing is saved.
    virtual void SetCurrentConnection(CDeviceConnectionInfo* connection) = 0;
};

// The list in use: the installed one, else the empty stand-in.
CDeviceConnectionMgr& GetDeviceConnectionMgr();
// Installs a list (not owned; null brings back the stand-in) and returns the previous one.
CDeviceConnectionMgr* SetDeviceConnectionMgr(CDeviceConnectionMgr* manager);

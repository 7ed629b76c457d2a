#pragma once

#include "comms/connection_records.h"

#include <memory>
#include <string>
#include <vector>

// The user's list of connections to the logger and which one is current.
// It is read from the machine-wide "KVR Connections" key and then from the
// user's; saving writes only the user's own records, since the machine
// store cannot be written.
class CDeviceConnectionMgr {
public:
    CDeviceConnectionMgr() = default;
    virtual ~CDeviceConnectionMgr() = default;
    CDeviceConnectionMgr(const CDeviceConnectionMgr&) = delete;
    CDeviceConnectionMgr& operator=(const CDeviceConnectionMgr&) = delete;

    // Clears the list, reads both places; true when either held a connection.
    // Never raises.
    virtual bool Load();
    // Rewrites the user's key. Raises when the user's base key cannot be
    // opened; false when its list key cannot be made.
    virtual bool Save();

    void Clear() { m_connections.clear(); }
    // Takes over the other list's records; the current index is kept, lowered
    // to the new count when larger.
    void Assign(CDeviceConnectionMgr& other);
    void Add(std::unique_ptr<CDeviceConnectionInfo> connection);

    int GetCount() const { return static_cast<int>(m_connections.size()); }
    // Null outside the list.
    CDeviceConnectionInfo* GetConnection(int index) const;
    // -1 for none; any value outside the list means none.
    int GetCurrentIndex() const { return m_currentIndex; }
    // Ignored outside the list.
    void SetCurrentIndex(int index);
    CDeviceConnectionInfo* GetCurrentConnection() const { return GetConnection(m_currentIndex); }
    // A record not in the list changes nothing.
    void SetCurrentConnection(const CDeviceConnectionInfo* connection);
    // The first whose name matches without regard to case; null when none.
    CDeviceConnectionInfo* FindByName(const std::string& name) const;

private:
    void ReadPlace(bool machine);

    std::vector<std::unique_ptr<CDeviceConnectionInfo>> m_connections;
    int m_currentIndex = 0;
    // Records that the machine-wide list gave at the last load.
    int m_machineCount = 0;
};

// The list in use: the installed one, else the process-wide list.
CDeviceConnectionMgr& GetDeviceConnectionMgr();
// The process-wide list, whatever is installed.
CDeviceConnectionMgr& ProcessDeviceConnectionMgr();
// Installs a list (not owned; null brings back the process-wide one) and
// returns the one it replaces.
CDeviceConnectionMgr* SetDeviceConnectionMgr(CDeviceConnectionMgr* manager);

// One connection as its stored text, and back; null for a text that names
// no known kind or no name.
std::string ConnectionToText(const CDeviceConnectionInfo& connection);
std::unique_ptr<CDeviceConnectionInfo> ConnectionFromText(const std::string& text);

/*
 * Keeps one program-wide pointer to the installed connection list and falls back to an empty list
 * while it is null. Callers look the list up through GetDeviceConnectionMgr; a reference they keep
 * does not follow a later SetDeviceConnectionMgr.
 */
#include "app/connection_manager.h"

#include "app/not_available.h"

namespace {

// No connection can be stored or chosen until the device communications exist.
class NotAvailableConnections : public CDeviceConnectionMgr {
public:
    void Load() override { LogNotAvailable(QStringLiteral("The list of device connections")); }
    void Save() override { LogNotAvailable(QStringLiteral("Storing device connections")); }
    int GetCount() const override { return 0; }
    CDeviceConnectionInfo* GetCurrentConnection() const override { return nullptr; }
    int GetCurrentIndex() const override { return -1; }
    void SetCurrentIndex(int) override {}
    CDeviceConnectionInfo* FindByName(const std::string&) const override { return nullptr; }
    void SetCurrentConnection(CDeviceConnectionInfo*) override {}
};

CDeviceConnectionMgr*& Installed()
{
    // A static inside the function is ready even when called during another file's static
    // initialization.
    static CDeviceConnectionMgr* manager = nullptr;
    return manager;
}

} // namespace

CDeviceConnectionMgr& GetDeviceConnectionMgr()
{
    static NotAvailableConnections standIn;
    return Installed() ? *Installed() : standIn;
}

CDeviceConnectionMgr* SetDeviceConnectionMgr(CDeviceConnectionMgr* manager)
{
    // Returned so that the caller can put the previous list back before destroying its own.
    CDeviceConnectionMgr* previous = Installed();
    Installed() = manager;
    return previous;
}

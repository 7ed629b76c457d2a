#pragma once

class CConfigOpenSave;
class CCurrentConfiguration;
class IQuarnDevice;
class ISlaveDevicesMgr;

// A dash logger's or display module's configuration file, chosen by the
// user, becomes the current configuration, unsaved, once its peripheral is
// described in the connection properties window.
class CDashConfigImport {
public:
    CDashConfigImport(CCurrentConfiguration& current, CConfigOpenSave& openSave)
        : m_current(current), m_openSave(openSave)
    {
    }

    void ImportDashConfig();
    // The device's slave-devices manager, else its nearest ancestor's; null
    // for none or a null device.
    static ISlaveDevicesMgr* FindSlaveDevicesMgr(IQuarnDevice* device);

private:
    CCurrentConfiguration& m_current;
    CConfigOpenSave& m_openSave;
};

#pragma once

#include "online/windows/form_config_mismatch.h"

#include <QPointer>

class CMainFormDeviceConfigHelper;
class TLiveChannelsPane;

// The mismatch question of the simulation windows: go on with the logger's
// configuration without loading it (preselected), get it, or send the
// program's. Send and Get run through the main window's configuration helper
// once the window has let go of the logger; after a send the window reads
// the logger's configuration again.
class TFormSimulateConfigMismatch : public TFormConfigMismatch {
public:
    // Neither the window's pane nor the helper is owned; without a helper OK answers Ignore.
    TFormSimulateConfigMismatch(TLiveChannelsPane* pane, QWidget* owner, CMainFormDeviceConfigHelper* helper);

protected:
    int ApplyChoice() override;
    void SetupTexts() override;

private:
    QPointer<TLiveChannelsPane> m_pane;
    CMainFormDeviceConfigHelper* m_helper;
};

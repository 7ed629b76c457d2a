#pragma once

#include "online/windows/form_config_mismatch.h"

class CMainFormDeviceConfigHelper;

// The mismatch question of the zeroing window: Send or Get through the main
// window's configuration helper; no way to go on with a differing
// configuration.
class TFormKVRConfigMismatch : public TFormConfigMismatch {
public:
    // mismatch: the device holds a valid but different configuration; false
    // when its configuration is not valid. Without a helper OK answers Ignore.
    TFormKVRConfigMismatch(QWidget* owner, bool mismatch, CMainFormDeviceConfigHelper* helper);

    bool IsMismatch() const { return m_mismatch; }

protected:
    int ApplyChoice() override;
    void SetupTexts() override;

private:
    bool m_mismatch;
    CMainFormDeviceConfigHelper* m_helper;
};

#pragma once

#include "device/device_config.h"

// One channel-change level of a window: begun when the window is filled and
// ended once, kept by OK and dropped by anything else, also when the window
// goes without being closed.
class CIdentChangeScope {
public:
    CIdentChangeScope() = default;
    ~CIdentChangeScope() { End(false); }
    CIdentChangeScope(const CIdentChangeScope&) = delete;
    CIdentChangeScope& operator=(const CIdentChangeScope&) = delete;

    // Not owned; null holds no level.
    void Begin(CDeviceConfig* config)
    {
        m_config = config;
        if (m_config != nullptr)
            m_config->BeginIdentChanges();
    }
    void End(bool keep)
    {
        if (m_config == nullptr)
            return;
        if (keep)
            m_config->CommitIdentChanges();
        else
            m_config->DiscardIdentChanges();
        m_config = nullptr;
    }

private:
    CDeviceConfig* m_config = nullptr;
};

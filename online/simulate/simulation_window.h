#pragma once

class CMainFormDeviceConfigHelper;
class QWidget;
class TLiveChannelsPane;

// The simulation window (modeless, at most one) and the Monitor Channels window.
class ISimulationWindow {
public:
    virtual ~ISimulationWindow() = default;
    virtual QWidget* Window() = 0;
    // The window's body; its Closed signal tells once the window agreed to close.
    virtual TLiveChannelsPane& Pane() const = 0;
    // The main window it reports to, and that window's configuration helper
    // (neither owned), which sends or gets the configuration when the
    // window's configuration differs from the logger's.
    virtual void SetMainForm(QWidget* mainForm, CMainFormDeviceConfigHelper* helper) = 0;
    // True when the window can work with the device's configuration; on
    // failure it shows its own messages and may throw.
    virtual bool ReadDeviceConfiguration() = 0;
    // Asks its own questions; true when it may close.
    virtual bool CloseQuery() = 0;
};

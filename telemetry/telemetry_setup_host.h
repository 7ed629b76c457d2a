#pragma once

class QWidget;

// What a telemetry setup frame asks of the dialog that hosts it.
class ITelemetrySetupHost {
public:
    virtual ~ITelemetrySetupHost() = default;
    // The window the frame's messages are shown over and captioned after.
    virtual QWidget* HostWindow() = 0;
    // True while the dialog's Cancel button has the focus: an edit being
    // left for Cancel is not validated.
    virtual bool IsCancelFocused() const = 0;
};

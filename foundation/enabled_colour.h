#pragma once

class QWidget;

// The control's text colour becomes the window-text colour when enabled and
// the grey-text colour otherwise, whatever state the control itself is in.
void SetEnabledColour(QWidget& control, bool enabled);
// SetEnabledColour with the control's own enabled setting.
void ShowEnabledState(QWidget& control);

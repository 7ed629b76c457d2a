#pragma once

#include <functional>

class CDeviceConfig;
class IOutputPin;
class QWidget;

// The auxiliary output settings window belongs to the functions and outputs
// setup, which builds after the connections editor; the program entry
// installs it here. It edits the pin and answers true when closed with OK.
using AuxOutputSettingsWindow = std::function<bool(IOutputPin* pin, QWidget* owner, CDeviceConfig* config)>;

// Installs the window (empty: none) and returns the previous one.
AuxOutputSettingsWindow SetAuxOutputSettingsWindow(AuxOutputSettingsWindow window);
// The installed window; raises EMissingWiring while none is installed.
bool ShowAuxOutputSettingsWindow(IOutputPin* pin, QWidget* owner, CDeviceConfig* config);

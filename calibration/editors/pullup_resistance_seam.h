#pragma once

#include <functional>

class DisplayUnits;
class QWidget;

// The pull-up resistor window belongs to the functions and outputs setup,
// which builds after the calibration editors; the program entry installs it
// here. It shows value between minimum and maximum in the units and answers
// true, with the accepted value in value, when closed with OK.
using PullupResistanceWindow =
    std::function<bool(QWidget* owner, double minimum, double& value, double maximum, const DisplayUnits& units)>;

// Installs the window (empty: none) and returns the previous one.
PullupResistanceWindow SetPullupResistanceWindow(PullupResistanceWindow window);
// The installed window; raises EMissingWiring while none is installed.
bool ShowPullupResistanceWindow(QWidget* owner, double minimum, double& value, double maximum,
                                const DisplayUnits& units);

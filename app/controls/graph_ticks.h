#pragma once

#include <QString>

#include <functional>
#include <string>
#include <vector>

// Round-number axis ticks (1, 2 or 5 x 10^n) spaced so that their labels
// never touch, whatever the axis length.
namespace graph_ticks {

struct AxisTick {
    double Value = 0;
    QString Text;
};

// The smallest of 1, 2, 5 x 10^n that is at least `least` (> 0).
double NiceStep(double least);
// The next larger step after a nice one.
double NextStep(double step);
// Decimal places that show every multiple of the step exactly.
int StepDecimals(double step);
// A value with the decimal places, "0" rather than "-0".
QString ValueText(double value, int decimals);
// The same text appended as bytes, for exports of millions of values.
void AppendValueText(std::string& out, double value, int decimals);

// Ticks for [low, high] on an axis `pixels` long, where a label takes
// `extent(text)` pixels along the axis and at least `gap` lies between two
// labels. Empty when the axis has no room or no span.
std::vector<AxisTick> ChooseTicks(double low, double high, double pixels,
                                  const std::function<int(const QString&)>& extent, int gap);

} // namespace graph_ticks

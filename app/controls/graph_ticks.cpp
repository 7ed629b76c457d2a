#include "app/controls/graph_ticks.h"

#include <algorithm>
#include <cmath>

namespace graph_ticks {

double NiceStep(double least)
{
    if (!(least > 0) || !std::isfinite(least))
        return 1;
    const double power = std::pow(10.0, std::floor(std::log10(least)));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        // A little slack so that 0.3 / 3 is not taken for more than 0.1.
        if (m * power >= least * (1 - 1e-9))
            return m * power;
    }
    return 10 * power;
}

double NextStep(double step)
{
    return NiceStep(step * 1.5);
}

int StepDecimals(double step)
{
    if (!(step > 0))
        return 0;
    return std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 0, 15);
}

QString ValueText(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    bool zero = true;
    for (const QChar c : text)
        zero = zero && (c == '-' || c == '0' || c == '.');
    if (zero && text.startsWith('-'))
        text.remove(0, 1);
    return text;
}

std::vector<AxisTick> ChooseTicks(double low, double high, double pixels,
                                  const std::function<int(const QString&)>& extent, int gap)
{
    std::vector<AxisTick> ticks;
    const double span = high - low;
    if (!(span > 0) || !std::isfinite(span) || pixels < 1)
        return ticks;
    const double perUnit = pixels / span;
    double step = NiceStep(span / std::max(1.0, pixels / 4));
    for (int tries = 0; tries < 64; ++tries, step = NextStep(step)) {
        const double first = std::ceil(low / step - 1e-9);
        const double last = std::floor(high / step + 1e-9);
        if (last - first > pixels)
            continue;
        const int decimals = StepDecimals(step);
        ticks.clear();
        int widest = 0;
        for (double k = first; k <= last; ++k) {
            const double value = k * step;
            AxisTick tick {value, ValueText(value, decimals)};
            widest = std::max(widest, extent(tick.Text));
            ticks.push_back(std::move(tick));
        }
        if (step * perUnit >= widest + gap)
            return ticks;
    }
    ticks.clear();
    return ticks;
}

} // namespace graph_ticks

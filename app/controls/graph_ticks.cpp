#include "app/controls/graph_ticks.h"

#include <algorithm>
#include <charconv>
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

void AppendValueText(std::string& out, double value, int decimals)
{
    // Past these the plain conversion below is not sure to match.
    if (!std::isfinite(value) || std::fabs(value) >= 1e15 || decimals < 0 || decimals > 17) {
        out += ValueText(value, decimals).toStdString();
        return;
    }
    // At most 16 digits, a point and 18 decimals.
    char buffer[64];
    // An exact half rounds away from zero as in ValueText, where to_chars
    // would round it to even: a value is an exact half at these decimals
    // when twice its scaled value is an odd whole number. Its one more
    // decimal is then exact, a 5, which is dropped and carried. The result
    // is never zero, so its sign stays.
    const double halves = std::ldexp(value, decimals + 1);
    if (halves == std::trunc(halves) && std::fmod(halves, 2.0) != 0) {
        const char* stop =
            std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed, decimals + 1).ptr;
        std::string digits(static_cast<const char*>(buffer), stop - (decimals == 0 ? 2 : 1));
        for (std::size_t i = digits.size(); i-- > 0;) {
            if (digits[i] == '.')
                continue;
            if (digits[i] != '9') {
                ++digits[i];
                break;
            }
            digits[i] = '0';
            if (i == 0)
                digits.insert(digits.begin(), '1');
        }
        if (value < 0)
            out += '-';
        out += digits;
        return;
    }
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
    const char* begin = buffer;
    if (*begin == '-' && std::all_of(begin + 1, end, [](char c) { return c == '0' || c == '.'; }))
        ++begin;
    out.append(begin, end);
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

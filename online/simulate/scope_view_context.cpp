#include "online/simulate/scope_view_context.h"

#include "channels/dictionary/channel_list_entry.h"
#include "channels/units/data_types.h"

#include <cmath>
#include <limits>

namespace {

// The raw range a listed channel's data type gives when its record names
// none: a ratio from 0 to 100 %, an off/on value 0 or 1, anything else the
// whole of a 16-bit live value, so that no value falls outside the plot.
void DataTypeRange(const CHANNEL_LIST_ENTRY& channel, std::int16_t& minimum, std::int16_t& maximum)
{
    minimum = std::numeric_limits<std::int16_t>::min();
    maximum = std::numeric_limits<std::int16_t>::max();
    if (channel.DataType == dtOffOn) {
        minimum = 0;
        maximum = 1;
    } else if (channel.DataType == dtRatio && channel.DecimalExponent <= 0 && channel.DecimalExponent >= -4) {
        // One raw step is 10^exponent of a whole ratio (100 %).
        minimum = 0;
        maximum = static_cast<std::int16_t>(std::lround(std::pow(10.0, -channel.DecimalExponent)));
    }
}

} // namespace

ScopeViewContext::ScopeViewContext() : Units(dtUnitless, 0, 0, -1) {}

void ScopeViewContext::SetDefaults(const CHANNEL_LIST_ENTRY& channel)
{
    BackgroundColor = clBtnShadow;
    LabelColor = clBtnHighlight;
    TraceColor = clBtnHighlight;
    GraticuleColor = clBtnText;
    BorderColor = clBtnText;
    ShowGraticule = true;
    HorizontalDivisions = 10;
    VerticalDivisions = 10;
    Duration = kDefaultDuration;
    if (channel.DisplayMin < channel.DisplayMax) {
        Minimum = channel.DisplayMin;
        Maximum = channel.DisplayMax;
    } else if (channel.Id != 0) {
        DataTypeRange(channel, Minimum, Maximum);
    } else {
        // No record: the channel is not in the dictionary.
        Minimum = 0;
        Maximum = 100;
    }
}

const DisplayUnits& ScopeDurationUnits()
{
    // Seconds (unit 2 of Time) of raw tenths.
    static const DisplayUnits units(dtTime, 2, -1, -1);
    return units;
}

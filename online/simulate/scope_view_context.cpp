#include "online/simulate/scope_view_context.h"

#include "channels/dictionary/channel_list_entry.h"
#include "channels/units/data_types.h"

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
    } else {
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

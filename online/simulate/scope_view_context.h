#pragma once

#include "channels/units/display_units.h"
#include "foundation/affine_transform.h"
#include "platform/colour.h"

#include <QRect>

#include <cstdint>
#include <deque>

struct CHANNEL_LIST_ENTRY;

// One sample of the oscilloscope: the raw live value and the milliseconds
// since the view was made.
struct GraphPoint {
    std::int16_t Value = 0;
    std::uint32_t Time = 0;
};
using GraphPoints = std::deque<GraphPoint>;

// The display settings and geometry of one oscilloscope view, copied whole
// by its options dialog.
struct ScopeViewContext {
    static constexpr std::int16_t kDefaultDuration = 200;
    static constexpr std::int16_t kMinDuration = 10;
    static constexpr std::int16_t kMaxDuration = 600;

    ScopeViewContext();

    // Colours, graticule, divisions, duration and the channel's range: its
    // range words when they are in order, else the range of its data type
    // (0 to 100 for a zeroed record, a channel the dictionary lacks); units
    // and geometry stay.
    void SetDefaults(const CHANNEL_LIST_ENTRY& channel);

    std::int16_t Minimum = 0;
    std::int16_t Maximum = 0;
    // Tenths of a second.
    std::int16_t Duration = 0;
    // Milliseconds, as the samples' times, at the plot area's right edge.
    double EndTime = 0.0;
    int ClientWidth = 0;
    int ClientHeight = 0;
    QRect PlotArea;
    CAffineTransform Transform;
    TColor BackgroundColor = clBtnShadow;
    TColor LabelColor = clBtnHighlight;
    TColor TraceColor = clBtnHighlight;
    TColor GraticuleColor = clBtnText;
    TColor BorderColor = clBtnText;
    bool ShowGraticule = true;
    int HorizontalDivisions = 10;
    int VerticalDivisions = 10;
    DisplayUnits Units;
};

// Durations in tenths of a second, shown in seconds: one for the process.
const DisplayUnits& ScopeDurationUnits();

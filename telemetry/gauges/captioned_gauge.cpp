/*
 * Keeps the last value and the caption of a gauge, dropping equal values before they cause a
 * repaint, and passes caption changes on to SettingChanged.
 */
#include "telemetry/gauges/captioned_gauge.h"

void TCaptionedGauge::SetValue(std::uint32_t, std::int32_t value, std::int32_t)
{
    if (value == m_value)
        return;
    m_value = value;
    SetRefreshPendingFlag(true);
}

void TCaptionedGauge::SetCaption(const std::string& caption)
{
    if (caption == GetCaption())
        return;
    TTelemetryGauge::SetCaption(caption);
    SettingChanged(true);
}

void TCaptionedGauge::SetNoCaption(bool value)
{
    if (value)
        SetCaption(std::string());
}

void TCaptionedGauge::ChannelChanged()
{
    // A raw value of the former channel would be shown in the new one's units.
    m_value = 0;
}

void TCaptionedGauge::SettingChanged(bool geometry)
{
    Modified = true;
    if (geometry)
        GeometryValid = false;
    SetRefreshPendingFlag(true);
}

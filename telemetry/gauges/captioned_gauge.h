#pragma once

#include "telemetry/gauges/telemetry_gauge.h"

#include <cstdint>
#include <string>

// A gauge of one channel value with a caption of its own (bar, dial,
// compass): the last value, dropped to 0 when the channel changes; the
// caption, which layouts carry as Caption and NoCaption.
class TCaptionedGauge : public TTelemetryGauge {
    Q_OBJECT
public:
    using TTelemetryGauge::TTelemetryGauge;

    std::int32_t GetValue() const { return m_value; }
    // Stores a different value and asks for a repaint.
    void SetValue(std::uint32_t sampleTime, std::int32_t value, std::int32_t secondValue) override;

    void SetCaption(const std::string& caption) override;
    // The caption differs from the default caption.
    bool IsCaptionStored() const { return GetCaption() != GetCaptionText(); }
    bool GetNoCaption() const { return GetCaption().empty(); }
    // True empties the caption; false changes nothing.
    void SetNoCaption(bool value);

protected:
    void ChannelChanged() override;
    // A setting changed: Modified, the geometry when it depends on it, and
    // a repaint at the next tick.
    virtual void SettingChanged(bool geometry);

    std::int32_t m_value = 0;
};

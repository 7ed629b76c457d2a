#pragma once

#include "telemetry/gauges/telemetry_gauge.h"

class TStringGridOwnerDraw;

// The numeric list: meant to list channels with their values in rows, for
// now a grid of fixed placeholder texts that takes no values. Layouts carry
// only the base's properties.
class TNumericList : public TTelemetryGauge {
    Q_OBJECT
public:
    TNumericList(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds);

    TStringGridOwnerDraw* Grid;

    void SetValue(std::uint32_t, std::int32_t, std::int32_t) override {}
    bool ShowOptions() override;
    const CStreamClass& StreamClass() const override;

protected:
    // The grid covers the face.
    void DrawGauge(TGaugeCanvas&) override {}
    void resizeEvent(QResizeEvent* event) override;
};

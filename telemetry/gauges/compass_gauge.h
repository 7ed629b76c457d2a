#pragma once

#include "telemetry/gauges/captioned_gauge.h"
#include "telemetry/gauges/gauge_face_items.h"

#include <QRect>

#include <cstdint>
#include <vector>

// The compass: a heading channel as a needle on a rose with ticks for 4, 8
// or 16 directions and their names, under a caption line that may also show
// the current value.
class TCompass : public TCaptionedGauge {
    Q_OBJECT
public:
    enum eCOMPASS_POINTS : std::int32_t {
        CM_NO_POINTS = 0,
        CM_4THS = 1,
        CM_8THS = 2,
        CM_16THS = 3,
        NUM_COMPASS_POINTS = 4,
    };
    enum eCOMPASS_LABELS : std::int32_t {
        CL_NO_LABELS = 0,
        CL_4THS = 1,
        CL_8THS = 2,
        CL_16THS = 3,
        NUM_COMPASS_LABELS = 4,
    };
    // The heading channel a compass without a channel gets from its options.
    static constexpr std::int16_t kDefaultHeadingChannel = 7751;

    TCompass(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds);

    TColor GetIndicatorColor() const { return m_indicatorColor; }
    void SetIndicatorColor(TColor colour);
    TColor GetGraphBackColor() const { return m_graphBackColor; }
    void SetGraphBackColor(TColor colour);
    TColor GetPointColor() const { return m_pointColor; }
    void SetPointColor(TColor colour);
    eCOMPASS_POINTS GetPointOptions() const { return m_pointOptions; }
    void SetPointOptions(eCOMPASS_POINTS options);
    eCOMPASS_LABELS GetLabelOptions() const { return m_labelOptions; }
    void SetLabelOptions(eCOMPASS_LABELS options);
    bool GetShowCurrentValue() const { return m_showCurrentValue; }
    void SetShowCurrentValue(bool show);

    bool ShowOptions() override;
    const CStreamClass& StreamClass() const override;

    // Whether the option (points or labels) includes direction i (0 to 15).
    static bool Includes(std::int32_t option, int direction);
    // The heading in degrees, limited to 0-360, and its drawing angle in
    // radians (north up, east right).
    double HeadingDegrees() const;
    double HeadingAngle() const;

    struct Geometry : TRoundFace {
        std::vector<LineSegment> Ticks;
        std::vector<PlacedText> Names;
    };
    Geometry CalculateLayout(const TTextMeasure& measure, int width, int height) const;
    const Geometry& CurrentGeometry() const { return m_geometry; }

protected:
    std::string GetCaptionText() const override;
    void CalculateGeometry(TGaugeCanvas& canvas) override;
    void DrawGauge(TGaugeCanvas& canvas) override;
    // Settings repaint at once rather than at the next tick.
    void SettingChanged(bool geometry) override;

private:
    TColor m_indicatorColor = clRed;
    TColor m_graphBackColor = clWhite;
    TColor m_pointColor = clBlack;
    eCOMPASS_POINTS m_pointOptions = CM_8THS;
    eCOMPASS_LABELS m_labelOptions = CL_4THS;
    bool m_showCurrentValue = true;
    Geometry m_geometry;
};

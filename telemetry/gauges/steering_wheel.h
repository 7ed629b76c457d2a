#pragma once

#include "telemetry/gauges/captioned_gauge.h"

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <vector>

// The steering wheel: a channel as a wheel turned by its value, a quarter
// turn clockwise at MaxValue, under a caption line that may also show the
// value.
class TSteeringWheel : public TCaptionedGauge {
    Q_OBJECT
public:
    // The channel a wheel without a channel gets from its options.
    static constexpr std::int16_t kDefaultSteeringChannel = 4605;

    TSteeringWheel(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds);

    TColor GetGraphBackColor() const { return m_graphBackColor; }
    void SetGraphBackColor(TColor colour);
    TColor GetWheelColor() const { return m_wheelColor; }
    void SetWheelColor(TColor colour);
    std::int16_t GetMaxValue() const { return m_maxValue; }
    void SetMaxValue(std::int16_t value);
    bool GetShowCurrentValue() const { return m_showCurrentValue; }
    void SetShowCurrentValue(bool show);

    void SetValue(std::uint32_t sampleTime, std::int32_t value, std::int32_t secondValue) override;
    bool ShowOptions() override;
    const CStreamClass& StreamClass() const override;

    // The caption line, the graph box (left, top, right − left, bottom − top)
    // with its centre, the rim's radii, the spoke unit and the wheel's
    // outline around the origin (y downward).
    struct Geometry {
        int TextHeight = 0;
        QRect CaptionBox;
        QRect Graph;
        int CentreX = 0;
        int CentreY = 0;
        int R1 = 0;
        int R2 = 0;
        int A = 0;
        std::vector<QPoint> Template;
    };
    static Geometry CalculateLayout(int textHeight, int width, int height, bool captionLineUsed);
    // The value held to ±|maxValue| as an angle in radians, clockwise on
    // screen; 0 for a maximum of 0.
    static double WheelAngle(std::int32_t value, std::int16_t maxValue);
    // The outline turned by the value's angle and moved to the centre, each
    // coordinate truncated toward zero.
    static std::vector<QPoint> TurnedWheel(const Geometry& geometry, std::int32_t value, std::int16_t maxValue);

    const Geometry& CurrentGeometry() const { return m_geometry; }
    const std::vector<QPoint>& CurrentWheel() const { return m_wheel; }

protected:
    std::string GetCaptionText() const override;
    void CalculateGeometry(TGaugeCanvas& canvas) override;
    void DrawGauge(TGaugeCanvas& canvas) override;
    void ChannelChanged() override;

private:
    void UpdateWheelPolygon();

    TColor m_graphBackColor = clWhite;
    TColor m_wheelColor = clBlack;
    std::int16_t m_maxValue = 100;
    bool m_showCurrentValue = true;
    Geometry m_geometry;
    std::vector<QPoint> m_wheel;
};

#pragma once

#include "telemetry/gauges/gauge_face_items.h"
#include "telemetry/gauges/ranged_gauge.h"

#include <QPoint>
#include <QRect>

#include <array>
#include <cstdint>
#include <vector>

// The dial gauge: the live value of a channel on a round scale of 270
// degrees with major and minor ticks, a number at each major tick that has
// room for it (the two ends always), the value below the centre and a
// needle or a ring band growing from the minimum.
// Two markers can be set in the range.
//
// TDialGauge1 is the first version, read from older layouts only and
// replaced by a TDialGauge2 at once.
class TDialGauge1 : public TRangedGauge {
    Q_OBJECT
public:
    enum eINDICATOR_STYLE : std::int32_t {
        IS_POINTER = 0,
        IS_BAR = 1,
        IS_BARFIXEDCOLOR = 2,
        NUM_INDICATOR_STYLES = 3,
    };
    TDialGauge1(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds);

    TColor GetLineColor() const { return m_lineColor; }
    void SetLineColor(TColor colour);
    TColor GetGraphBackColor() const { return m_graphBackColor; }
    void SetGraphBackColor(TColor colour);
    TColor GetTickColor() const { return m_tickColor; }
    void SetTickColor(TColor colour);
    std::int32_t GetMajorTicks() const { return m_majorTicks; }
    void SetMajorTicks(std::int32_t count);
    std::int32_t GetMinorTicks() const { return m_minorTicks; }
    void SetMinorTicks(std::int32_t count);
    eINDICATOR_STYLE GetIndicatorStyle() const { return m_indicatorStyle; }
    void SetIndicatorStyle(eINDICATOR_STYLE style);
    bool IsBarStyle() const { return m_indicatorStyle == IS_BAR || m_indicatorStyle == IS_BARFIXEDCOLOR; }

    bool ShowOptions() override { return false; }
    void AssignGauge(const TTelemetryGauge* source) override;
    const CStreamClass& StreamClass() const override;

    // The drawing geometry: boxes are (left, top, right − left, bottom − top).
    struct Geometry : TRoundFace {
        // A layout may give a range or tick counts the dialog never does: then
        // there is no scale and no indicator.
        bool HasScale = false;
        std::vector<LineSegment> Ticks;
        std::vector<PlacedText> Labels;
        std::array<LineSegment, 2> MarkerLines{};
        QPoint OuterMin, OuterMax, InnerMin, InnerMax;
        QPoint ValueText;
    };
    // Laid out for the client size, the text metrics and the settings.
    Geometry CalculateLayout(const TTextMeasure& measure, int width, int height) const;
    const Geometry& CurrentGeometry() const { return m_geometry; }
    // The value's angle in radians, counter-clockwise from the x axis with y
    // up: the scale runs from the minimum at 225 degrees to the maximum at
    // −45, and no more than 5 degrees beyond either end.
    double AngleOf(double value) const;
    // The point at the radius and the angle (radians) around the centre,
    // each coordinate truncated toward zero.
    static QPoint PointAt(int centreX, int centreY, double radius, double angle);
    // The value as written below the centre: with the unit abbreviation only
    // when the dial has no caption.
    QString ValueText() const;
    // The colour of a bar indicator: LineColor, or with IS_BAR the colour of
    // the highest marker passed.
    TColor BandColour() const;

protected:
    void CalculateGeometry(TGaugeCanvas& canvas) override;
    void DrawGauge(TGaugeCanvas& canvas) override;
    virtual void DrawCaption(TGaugeCanvas& canvas);
    virtual void DrawScale(TGaugeCanvas& canvas);
    virtual void DrawTicks(TGaugeCanvas& canvas);
    virtual void DrawMarkers(TGaugeCanvas& canvas);
    static std::vector<CStreamProperty> OwnStreamRows();
    // The band of the face between two radii as a clip region.
    QRegion Ring(int inner, int outer) const;

    Geometry m_geometry;

private:
    void ResetSettings();

    TColor m_lineColor = clRed;
    TColor m_graphBackColor = clWhite;
    TColor m_tickColor = clBlack;
    std::int32_t m_majorTicks = 5;
    std::int32_t m_minorTicks = 4;
    eINDICATOR_STYLE m_indicatorStyle = IS_POINTER;
};

// The dial with marker styles, the dial colour and its options dialog.
class TDialGauge2 : public TDialGauge1 {
    Q_OBJECT
public:
    enum eMarkerStyle : std::int32_t {
        MARKER_LINE = 0,
        MARKER_PIE = 1,
        MARKER_BAR = 2,
        NUM_MARKER_STYLES = 3,
    };

    TDialGauge2(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds);

    eMarkerStyle GetMarkerStyle() const { return m_markerStyle; }
    void SetMarkerStyle(eMarkerStyle style);
    TColor GetDialColor() const { return m_dialColor; }
    void SetDialColor(TColor colour);

    // A segment of the scale painted as a pie of its square, counter-clockwise
    // from its end point to its start point.
    struct Zone {
        QRect Square;
        QPoint Start;
        QPoint End;
        bool Shown = false;
        TColor Colour = clBlack;
    };
    // Marker 1's, marker 2's and the one below the lowest marker.
    std::array<Zone, 3> CalculateZones(const Geometry& geometry) const;
    const std::array<Zone, 3>& Zones() const { return m_zones; }

    bool ShowOptions() override;
    void AssignGauge(const TTelemetryGauge* source) override;
    const CStreamClass& StreamClass() const override;

protected:
    void CalculateGeometry(TGaugeCanvas& canvas) override;
    void DrawMarkers(TGaugeCanvas& canvas) override;

private:
    eMarkerStyle m_markerStyle = MARKER_LINE;
    TColor m_dialColor = clWhite;
    std::array<Zone, 3> m_zones{};
};

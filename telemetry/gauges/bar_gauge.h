#pragma once

#include "telemetry/gauges/gauge_face_items.h"
#include "telemetry/gauges/ranged_gauge.h"

#include <QRect>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The bar gauge: the live value of a channel as a bar filling from a minimum
// toward a maximum, lying or standing, with the minimum, the maximum and the
// value written beside it and an optional caption above. Two markers can be
// set in the range; each is a line across the bar.
//
// TBarGauge1 is the first version, read from older layouts only and replaced
// by a TBarGauge2 at once; it has no marker colours and no options dialog.
class TBarGauge1 : public TRangedGauge {
    Q_OBJECT
public:
    enum eBAR_GAUGE_STYLE : std::int32_t {
        BGS_HORIZONTAL = 0,
        BGS_VERTICAL = 1,
        NUM_BAR_GAUGE_STYLES = 2,
    };

    TBarGauge1(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds);

    TColor GetBarColor() const { return m_barColor; }
    void SetBarColor(TColor colour);
    TColor GetGraphBackColor() const { return m_graphBackColor; }
    void SetGraphBackColor(TColor colour);
    eBAR_GAUGE_STYLE GetStyle() const { return m_style; }
    void SetStyle(eBAR_GAUGE_STYLE style);
    virtual bool HasMarkerColors() const { return false; }
    // The first version has no marker colours.
    TColor GetMarkerColor(int index) const override;

    // The default caption of a bar of the style on the channel: the channel's
    // caption lying, its abbreviation and bracketed unit standing.
    static std::string DefaultCaptionFor(std::int16_t channel, eBAR_GAUGE_STYLE style);

    bool ShowOptions() override { return false; }
    void AssignGauge(const TTelemetryGauge* source) override;
    const CStreamClass& StreamClass() const override;

    // What the face shows for the client size: boxes are (left, top,
    // right − left, bottom − top); a marker line without a colour is drawn
    // in the font colour.
    struct Face {
        QRect CaptionBox;
        bool HasBar = false;
        QRect Frame;
        QRect Back;
        QRect Fill;
        TColor FillColour = clBlack;
        struct Marker {
            LineSegment Line;
            std::optional<TColor> Colour;
        };
        std::vector<Marker> Markers;
        std::optional<PlacedText> Minimum;
        std::optional<PlacedText> Value;
        std::optional<PlacedText> Maximum;
    };
    Face LayOut(const TTextMeasure& measure, int width, int height) const;
    // The colour of the bar: that of the highest marker passed (at or above
    // the minimum, below the value), else BarColor.
    TColor FillColour() const;

protected:
    std::string GetCaptionText() const override;
    void DrawGauge(TGaugeCanvas& canvas) override;
    // The stream rows of the first version's own properties.
    static std::vector<CStreamProperty> OwnStreamRows();

private:
    void ResetFields();
    void UpdateMinimumSize();

    TColor m_barColor = clBlack;
    TColor m_graphBackColor = clWhite;
    eBAR_GAUGE_STYLE m_style = BGS_HORIZONTAL;
};

// The bar gauge with marker colours and its options dialog.
class TBarGauge2 : public TBarGauge1 {
    Q_OBJECT
public:
    TBarGauge2(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds);

    bool HasMarkerColors() const override { return true; }
    TColor GetMarkerColor(int index) const override;

    bool ShowOptions() override;
    void AssignGauge(const TTelemetryGauge* source) override;
    const CStreamClass& StreamClass() const override;
};

#pragma once

#include "telemetry/gauges/captioned_gauge.h"
#include "telemetry/gauges/gauge_face_items.h"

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
class TBarGauge1 : public TCaptionedGauge {
    Q_OBJECT
public:
    enum eBAR_GAUGE_STYLE : std::int32_t {
        BGS_HORIZONTAL = 0,
        BGS_VERTICAL = 1,
        NUM_BAR_GAUGE_STYLES = 2,
    };

    TBarGauge1(QWidget* owner, TelemetrySlotIds** slotTableRef);

    std::int16_t GetMinValue() const { return m_minValue; }
    void SetMinValue(std::int16_t value);
    std::int16_t GetMaxValue() const { return m_maxValue; }
    void SetMaxValue(std::int16_t value);
    TColor GetBarColor() const { return m_barColor; }
    void SetBarColor(TColor colour);
    TColor GetGraphBackColor() const { return m_graphBackColor; }
    void SetGraphBackColor(TColor colour);
    eBAR_GAUGE_STYLE GetStyle() const { return m_style; }
    void SetStyle(eBAR_GAUGE_STYLE style);
    // Markers 0 and 1; other indexes read 0 and false and change nothing.
    std::int16_t GetMarkerPoint(int index) const;
    void SetMarkerPoint(int index, std::int16_t point);
    bool GetMarkerShown(int index) const;
    void SetMarkerShown(int index, bool shown);
    virtual bool HasMarkerColors() const { return false; }
    virtual TColor GetMarkerColor(int index) const;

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

    // The marker pairs (index, point) of the shown markers, as layouts carry them.
    std::vector<std::int32_t> MarkerPointList() const;
    void SetMarkerPointList(const std::vector<std::int32_t>& pairs);

protected:
    std::string GetCaptionText() const override;
    void DrawGauge(TGaugeCanvas& canvas) override;
    // The stream rows of the first version's own properties.
    static std::vector<CStreamProperty> OwnStreamRows();

private:
    void ResetFields();
    void UpdateMinimumSize();

    std::int16_t m_maxValue = 100;
    std::int16_t m_minValue = 0;
    std::array<std::int16_t, 2> m_markerPoints{};
    std::array<bool, 2> m_markerShown{};
    TColor m_barColor = clBlack;
    TColor m_graphBackColor = clWhite;
    eBAR_GAUGE_STYLE m_style = BGS_HORIZONTAL;
};

// The bar gauge with marker colours and its options dialog.
class TBarGauge2 : public TBarGauge1 {
    Q_OBJECT
public:
    static constexpr TColor kOrange = 0x004080FF;

    TBarGauge2(QWidget* owner, TelemetrySlotIds** slotTableRef);

    bool HasMarkerColors() const override { return true; }
    TColor GetMarkerColor(int index) const override;
    void SetMarkerColor(int index, TColor colour);
    std::vector<std::int32_t> MarkerColorList() const;
    void SetMarkerColorList(const std::vector<std::int32_t>& pairs);

    bool ShowOptions() override;
    void AssignGauge(const TTelemetryGauge* source) override;
    const CStreamClass& StreamClass() const override;

private:
    std::array<TColor, 2> m_markerColors{kOrange, clRed};
};

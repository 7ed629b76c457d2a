/*
 * Declares the two track map gauges that turn lap distance into a dot on the circuit's outline.
 * TTrackMap1 takes samples through SetValue and holds the dot positions, the computed geometry,
 * the section labels and a background image; its drawing methods are protected overrides of the
 * general gauge. TTrackMap2 adds the key settings and replaces the base's ShowOptions, AssignGauge
 * and StreamClass. Appearance is changed through setters and read back through inline getters.
 * Derived gauges can add their own painting through three empty virtual hooks and ask for a fresh
 * background with MarkBackground.
 */
#pragma once

#include "platform/colour.h"
#include "telemetry/gauges/line_segment.h"
#include "telemetry/gauges/telemetry_gauge.h"
#include "telemetry/gauges/track_map_geometry.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <array>
#include <cstdint>
#include <vector>

// The gauge that moves a dot round the current track map by lap distance,
// with an optional reference-lap dot and the circuit's sections.
class TTrackMap1 : public TTelemetryGauge {
    Q_OBJECT
public:
    static constexpr std::int16_t kLapDistanceChannel = 125;
    static constexpr std::int16_t kRunningLapTimeChannel = 7231;

    // The slot ids are shared with other holders and can't be altered through this pointer.
    TTrackMap1(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds);

    bool GetShowSections() const { return m_showSections; }
    void SetShowSections(bool value);
    TColor GetGraphBackColor() const { return m_graphBackColor; }
    void SetGraphBackColor(TColor value);
    TColor GetTrackColor() const { return m_trackColor; }
    void SetTrackColor(TColor value);
    TColor GetIndicatorColor() const { return m_indicatorColor; }
    void SetIndicatorColor(TColor value);
    TColor GetSectionEndColor() const { return m_sectionEndColor; }
    void SetSectionEndColor(TColor value);
    TColor GetSectionLineColor() const { return m_sectionLineColor; }
    void SetSectionLineColor(TColor value);
    std::int32_t GetTrackWidth() const { return m_trackWidth; }
    void SetTrackWidth(std::int32_t value);
    std::int32_t GetIndicatorRadius() const { return m_indicatorRadius; }
    void SetIndicatorRadius(std::int32_t value);
    bool GetShowRefIndicator() const { return m_showRefIndicator; }
    void SetShowRefIndicator(bool value);
    TColor GetRefIndicatorColor() const { return m_refIndicatorColor; }
    void SetRefIndicatorColor(TColor value);

    // The second channel is a constant of the class, so it isn't a setting to be stored;
    // HasSecondChannel turns it on and off with the reference dot.
    std::int16_t GetSecondChannelId() const override { return kRunningLapTimeChannel; }
    bool IsSecondChannelIdStored() const override { return false; }
    bool HasSecondChannel() const override { return m_showRefIndicator; }
    // Both channel values come in one call, so they belong to the same sampleTime.
    void SetValue(std::uint32_t sampleTime, std::int32_t value, std::int32_t secondValue) override;
    // Returns false without doing anything; the dialog belongs to TTrackMap2, which overrides
    // this.
    bool ShowOptions() override { return false; }
    // The parameter is the general gauge type, so source need not be a track map.
    void AssignGauge(const TTelemetryGauge* source) override;
    const CStreamClass& StreamClass() const override;

    // Held, never drawn.
    void SetTrackData(const std::array<std::uint8_t, 20>& header, const std::array<std::uint8_t, 4096>& block);

    void UpdateCaption();
    // Const, so asking for a point moves neither dot.
    QPoint DistanceToPoint(std::int32_t raw) const;

    QPoint IndicatorPosition() const { return m_indicator; }
    // Returns m_reference as it stands, which is the origin at first; ask ReferenceValid before
    // using it.
    QPoint ReferencePosition() const { return m_reference; }
    bool ReferenceValid() const { return m_referenceValid; }
    const TrackMapGeometry& Geometry() const { return m_geometry; }
    const std::vector<PlacedText>& Labels() const { return m_labels; }
    QRect MapRect() const { return m_mapRect; }

protected:
    std::string GetCaptionText() const override;
    void ChannelChanged() override;
    void DrawGauge(TGaugeCanvas& canvas) override;
    void CalculateGeometry(TGaugeCanvas& canvas) override;
    // These three hooks do nothing by default, so a derived gauge overrides just the ones it
    // needs.
    virtual void DrawBackgroundExtras(TGaugeCanvas&, const QRect&) {}
    virtual void DrawBeforeIndicator(TGaugeCanvas&) {}
    virtual void DrawAfterIndicator(TGaugeCanvas&) {}
    void InitTrackMapState();
    // Only sets the flag; nothing is painted during the call.
    void MarkBackground() { m_backgroundDirty = true; }

private:
    void DrawBackground(TGaugeCanvas& canvas);
    void DrawCaption(TGaugeCanvas& canvas);
    template <class T>
    void Change(T& field, T value, bool geometry);

    bool m_showSections = false;
    TColor m_graphBackColor = clWhite;
    TColor m_trackColor = clBlack;
    TColor m_indicatorColor = clRed;
    TColor m_sectionEndColor = clRed;
    TColor m_sectionLineColor = clBlue;
    std::int32_t m_trackWidth = 2;
    std::int32_t m_indicatorRadius = 4;
    bool m_showRefIndicator = false;
    TColor m_refIndicatorColor = clSilver;

    std::int32_t m_lastDistance = 0;
    QPoint m_indicator;
    QPoint m_reference;
    bool m_referenceValid = false;
    // Pixel positions for one map in one rectangle; they go stale when either changes, and
    // BuildTrackMapGeometry clears and refills the whole structure.
    TrackMapGeometry m_geometry;
    std::vector<PlacedText> m_labels;
    QRect m_captionRect;
    QRect m_mapRect;
    QImage m_background;
    // Starts true because m_background starts as a null image, with nothing in it to show.
    bool m_backgroundDirty = true;
    // The two arrays below start zeroed, so this flag, not their contents, tells whether data was
    // given.
    bool m_trackDataGiven = false;
    std::array<std::uint8_t, 20> m_trackHeader{};
    std::array<std::uint8_t, 4096> m_trackBlock{};
};

enum eTrackMapKeyType { TMKEY_VIN = 0, TMKEY_DRIVER = 1, TMKEY_DESCRIPTION = 2, TMKEY_DEVICE = 3 };
enum eTrackMapKeyPos { TMKEYPOS_TL = 0, TMKEYPOS_TR = 1, TMKEYPOS_BL = 2, TMKEYPOS_BR = 3 };

// The track map with its options dialog and the key settings (held, streamed
// and copied; never drawn).
class TTrackMap2 : public TTrackMap1 {
    Q_OBJECT
public:
    TTrackMap2(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds);

    bool GetKeyVisible() const { return m_keyVisible; }
    void SetKeyVisible(bool value);
    eTrackMapKeyType GetKeyType() const { return m_keyType; }
    void SetKeyType(eTrackMapKeyType value);
    eTrackMapKeyPos GetKeyPos() const { return m_keyPos; }
    void SetKeyPos(eTrackMapKeyPos value);

    bool ShowOptions() override;
    void AssignGauge(const TTelemetryGauge* source) override;
    const CStreamClass& StreamClass() const override;

private:
    void InitKeyState();

    bool m_keyVisible = false;
    eTrackMapKeyType m_keyType = TMKEY_VIN;
    eTrackMapKeyPos m_keyPos = TMKEYPOS_BL;
};

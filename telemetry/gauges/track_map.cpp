/*
 * Draws the loaded track with an indicator at the current distance and, on request, a second one
 * taken from a reference lap. SetValue turns a distance into a pixel position and asks for a
 * refresh only when something visible moved. CalculateGeometry lays out caption, outline and
 * section labels, and DrawGauge keeps the unmoving part in a cached image under the indicators.
 * The map comes from CurrentTrackMap and is shared between gauges, so UpdateCaption has to run
 * when it changes. TTrackMap2 adds key settings and the options dialog, and both classes publish
 * their properties through stream tables.
 */
#include "telemetry/gauges/track_map.h"

#include "foundation/canvas_helpers.h"
#include "platform/ansi_text.h"
#include "setup/reflap/reference_lap_filer.h"
#include "telemetry/gauges/gauge_kinds.h"
#include "telemetry/gauges/gauge_painter.h"
#include "telemetry/gauges/gauge_stream_class.h"
#include "telemetry/gauges/reference_lap_holder.h"
#include "telemetry/gauges/form_track_map_options.h"
#include "telemetry/gauges/safe_control_list.h"
#include "telemetry/gauges/stream_rows.h"
#include "telemetry/gauges/track_map_file.h"

#include <QFontMetrics>

namespace {

constexpr const char* kNoFile = "Track Map : no file loaded";
constexpr const char* kCannotDraw = "Unable to draw track - file may be corrupt";
// DT_NOPREFIX keeps an ampersand in a track name from being taken as a shortcut mark, and a
// caption too long for its line ends in an ellipsis.
constexpr std::int32_t kCaptionFlags = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE;
// EnumRow uses an enumerator's value as the index into this table and the next one, so their order
// must follow the enumerations.
constexpr const char* kKeyTypes[] = {"TMKEY_VIN", "TMKEY_DRIVER", "TMKEY_DESCRIPTION", "TMKEY_DEVICE"};
constexpr const char* kKeyPositions[] = {"TMKEYPOS_TL", "TMKEYPOS_TR", "TMKEYPOS_BL", "TMKEYPOS_BR"};

// The callback handed to SetTrackMapCaptionRefresher. The cast also matches TTrackMap2, and other
// widgets are ignored.
void RefreshCaption(QWidget* gauge)
{
    if (auto* map = qobject_cast<TTrackMap1*>(gauge))
        map->UpdateCaption();
}

// The constants exist only so that the registrations run during static initialisation, before any
// code asks for these kinds by tag.
[[maybe_unused]] const bool kRegistered1 = RegisterGaugeKind(kTagTrackMap1, [](QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds) {
    return std::make_unique<TTrackMap1>(owner, slotIds);
});
[[maybe_unused]] const bool kRegistered2 = RegisterGaugeKind(kTagTrackMap2, [](QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds) {
    return std::make_unique<TTrackMap2>(owner, slotIds);
});
// TTrackMap2::AssignGauge accepts a TTrackMap1 source: the map settings are copied and the key
// settings keep their starting values.
[[maybe_unused]] const bool kUpgraded = RegisterGaugeUpgrade(kTagTrackMap1, UpgradeByAssign(kTagTrackMap2));

} // namespace

TTrackMap1::TTrackMap1(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds) : TTelemetryGauge(owner, slotIds)
{
    SetTrackMapCaptionRefresher(&RefreshCaption);
    LiveTrackMaps().Add(this);
    InitTrackMapState();
}

// Writes the fields directly instead of through the setters. The starting values agree with the
// stream defaults in TrackMapRows, for example 2 for the track width and 4 for the indicator
// radius, and the two places should be changed together.
void TTrackMap1::InitTrackMapState()
{
    SetMinimumSize(60, 60);
    m_showSections = false;
    m_lastDistance = 0;
    m_trackDataGiven = false;
    m_trackHeader.fill(0);
    m_trackBlock.fill(0);
    m_graphBackColor = clWhite;
    m_trackColor = clBlack;
    m_indicatorColor = clRed;
    m_sectionEndColor = clRed;
    m_sectionLineColor = clBlue;
    m_trackWidth = 2;
    m_indicatorRadius = 4;
    m_refIndicatorColor = clSilver;
    m_showRefIndicator = false;
    m_referenceValid = false;
    m_background = QImage();
    m_backgroundDirty = true;
    UpdateCaption();
    // DrawGauge covers the whole client area itself, so a fill by Paint would be wasted.
    ClearBackground = false;
}

// With geometry set, the next paint runs CalculateGeometry, which marks the cached background
// dirty. That is how even a plain colour change reaches the cached image.
template <class T>
void TTrackMap1::Change(T& field, T value, bool geometry)
{
    if (field == value)
        return;
    field = value;
    if (geometry)
        GeometryValid = false;
    Modified = true;
    update();
}

void TTrackMap1::SetShowSections(bool value) { Change(m_showSections, value, true); }
void TTrackMap1::SetGraphBackColor(TColor value) { Change(m_graphBackColor, value, true); }
void TTrackMap1::SetTrackColor(TColor value) { Change(m_trackColor, value, true); }
void TTrackMap1::SetIndicatorColor(TColor value) { Change(m_indicatorColor, value, true); }
void TTrackMap1::SetSectionEndColor(TColor value) { Change(m_sectionEndColor, value, true); }
void TTrackMap1::SetSectionLineColor(TColor value) { Change(m_sectionLineColor, value, true); }
void TTrackMap1::SetTrackWidth(std::int32_t value) { Change(m_trackWidth, value, true); }
// The radius and the reference colour are used only on top of the cached image, so a repaint
// without new geometry is enough.
void TTrackMap1::SetIndicatorRadius(std::int32_t value) { Change(m_indicatorRadius, value, false); }
void TTrackMap1::SetRefIndicatorColor(TColor value) { Change(m_refIndicatorColor, value, false); }

void TTrackMap1::SetShowRefIndicator(bool value)
{
    if (value == m_showRefIndicator)
        return;
    m_showRefIndicator = value;
    // Hides any earlier reference point until SetValue has worked out a new one.
    m_referenceValid = false;
    Modified = true;
    update();
}

void TTrackMap1::SetTrackData(const std::array<std::uint8_t, 20>& header, const std::array<std::uint8_t, 4096>& block)
{
    // Only the block and header bytes 6 to 7 and 12 to 15 are compared; a header that differs
    // elsewhere is not stored. The m_trackDataGiven test lets a first block of zeros through,
    // which would otherwise equal the initial contents.
    const bool same = m_trackDataGiven && block == m_trackBlock &&
                      std::equal(header.begin() + 6, header.begin() + 8, m_trackHeader.begin() + 6) &&
                      std::equal(header.begin() + 12, header.begin() + 16, m_trackHeader.begin() + 12);
    if (same)
        return;
    m_trackHeader = header;
    m_trackBlock = block;
    m_trackDataGiven = true;
    m_backgroundDirty = true;
    SetRefreshPendingFlag(true);
}

std::string TTrackMap1::GetCaptionText() const
{
    return CurrentTrackMap().Loaded ? CurrentTrackMap().TrackName() : std::string(kNoFile);
}

void TTrackMap1::UpdateCaption()
{
    SetCaption(GetCaptionText());
    // Done even when the caption stays the same, because another map may carry the same name and
    // still need a new outline.
    GeometryValid = false;
    update();
}

void TTrackMap1::ChannelChanged()
{
    UpdateCaption();
}

// Gives the pixel position of a raw channel value, scaled by the channel's decimal exponent.
// Without a map or sections it gives (0, 0). It needs the points of a finished layout.
QPoint TTrackMap1::DistanceToPoint(std::int32_t raw) const
{
    const TrackMapFiler& map = CurrentTrackMap();
    if (!map.Loaded || map.SectionCount < 1)
        return QPoint(0, 0);
    const std::int64_t d = TrackMapScaledDistance(raw, GetChannelUnits().GetDecimalExponent());
    return TrackMapDistanceToPoint(map, m_geometry.Points, d);
}

void TTrackMap1::SetValue(std::uint32_t, std::int32_t value, std::int32_t secondValue)
{
    // The reference point is also left alone here, so it moves only with a sample that has a new
    // distance.
    if (value == m_lastDistance)
        return;
    m_lastDistance = value;
    // No position can be found yet. The stored distance is enough, as CalculateGeometry places the
    // indicator from it before the next drawing.
    if (!GeometryValid || !CurrentTrackMap().Loaded) {
        SetRefreshPendingFlag(true);
        return;
    }
    bool changed = false;
    const QPoint at = DistanceToPoint(value);
    // Compares pixels and not distances, so small steps that land on the same pixel cause no
    // repaint.
    if (at != m_indicator) {
        m_indicator = at;
        changed = true;
    }
    if (m_showRefIndicator) {
        if (const ReferenceLapFiler* lap = HeldReferenceLap()) {
            // The lap's value at secondValue is cut to a tenth by integer division, so 12345
            // becomes 1234, and then takes the same path as a live distance.
            const std::uint32_t distance = lap->ValueAt(static_cast<std::uint32_t>(secondValue)) / 10;
            const QPoint reference = DistanceToPoint(static_cast<std::int32_t>(distance));
            // The first point after an invalid state counts as a change even if it equals the old
            // position.
            if (!m_referenceValid || reference != m_reference) {
                m_reference = reference;
                m_referenceValid = true;
                changed = true;
            }
        } else {
            // Losing the reference lap needs a repaint only if its point was valid before.
            changed = changed || m_referenceValid;
            m_referenceValid = false;
        }
    }
    if (changed)
        SetRefreshPendingFlag(true);
}

void TTrackMap1::CalculateGeometry(TGaugeCanvas& canvas)
{
    m_background = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    const QRect client = rect();
    const QFontMetrics metrics = canvas.FontMetrics();
    const int th = metrics.height();
    // The corner points are inclusive, hence the -1. With a width of 200 and a text height of 16
    // the caption runs from (5, 5) to (194, 20), and the map rectangle below then starts at 20 + 1
    // + 8 = 29.
    m_captionRect = QRect(QPoint(5, 5), QPoint(client.width() - 5 - 1, 5 + th - 1));
    m_mapRect = InflateRectBy(client, -10, -10);
    m_mapRect.setTop(m_captionRect.bottom() + 1 + th / 2);
    m_geometry = TrackMapGeometry();
    m_labels.clear();
    TrackMapFiler& map = CurrentTrackMap();
    if (map.Loaded) {
        bool built = false;
        try {
            built = BuildTrackMapGeometry(map, m_mapRect, m_geometry);
        } catch (const std::exception&) {
            built = false;
        }
        if (!built) {
            // Clears the flag on the shared map, so the other track gauges stop drawing it too and
            // the build is not tried again on each paint.
            map.Loaded = false;
            m_geometry = TrackMapGeometry();
            // Set directly because UpdateCaption would show the text for no file and mark the
            // geometry as out of date again.
            SetCaption(kCannotDraw);
        } else {
            for (int k = 0; k < map.SectionCount; ++k) {
                const QString name = AnsiToUnicode(map.SectionNames[k]);
                const LineSegment& leader = m_geometry.Leaders[k];
                // Centres the label on the far end of its leader: an end at (120, 80) and a text
                // of 30 by 16 pixels give (105, 72).
                m_labels.push_back({map.SectionNames[k], leader.X2 - metrics.horizontalAdvance(name) / 2,
                                    leader.Y2 - metrics.height() / 2});
            }
        }
    }
    m_backgroundDirty = true;
    // Must come after the geometry is built, since the lookup uses its points.
    m_indicator = DistanceToPoint(m_lastDistance);
}

void TTrackMap1::DrawCaption(TGaugeCanvas& canvas)
{
    if (!GetCaption().empty())
        canvas.DrawText(m_captionRect, AnsiToUnicode(GetCaption()), kCaptionFlags);
}

void TTrackMap1::DrawBackground(TGaugeCanvas& canvas)
{
    // This canvas belongs to the cached image and has none of the settings Paint made on the
    // shared one, so font, colours and pen are set afresh.
    canvas.SetFont(font());
    canvas.SetFontColor(FontColor());
    canvas.SetBrush(ColorToQColor(GetColor()));
    canvas.SetPen(FontColor(), 1);
    canvas.FillRect(rect());
    DrawCaption(canvas);
    canvas.SetBrush(ColorToQColor(m_graphBackColor));
    canvas.SetPen(canvas.FontColor(), 1);
    canvas.Rectangle(m_mapRect);
    DrawBackgroundExtras(canvas, m_mapRect);
    // Clips one pixel inside the frame, so a wide track line cannot paint over the border.
    canvas.SetClipRegion(QRegion(InflateRectBy(m_mapRect, -1, -1)));
    if (CurrentTrackMap().Loaded) {
        canvas.SetPen(ColorToQColor(m_trackColor), m_trackWidth);
        canvas.Polyline(m_geometry.Outline);
        // The section lines that follow are thin whatever the track width is.
        canvas.SetPen(ColorToQColor(m_trackColor), 1);
        if (m_showSections) {
            canvas.SetPenColor(ColorToQColor(m_sectionEndColor));
            for (const LineSegment& line : m_geometry.EndMarkers)
                canvas.Line(QPoint(line.X1, line.Y1), QPoint(line.X2, line.Y2));
            canvas.SetPenColor(ColorToQColor(m_sectionLineColor));
            for (const LineSegment& line : m_geometry.Leaders)
                canvas.Line(QPoint(line.X1, line.Y1), QPoint(line.X2, line.Y2));
            canvas.SetFontColor(ColorToQColor(m_trackColor));
            for (const PlacedText& label : m_labels)
                canvas.TextOut(QPoint(label.X, label.Y), AnsiToUnicode(label.Text));
        }
    }
    canvas.ClearClip();
}

void TTrackMap1::DrawGauge(TGaugeCanvas& canvas)
{
    if (!CurrentTrackMap().Loaded) {
        // Uses the brush Paint has set to the gauge's colour.
        canvas.FillRect(rect());
        DrawCaption(canvas);
        canvas.SetBrush(ColorToQColor(m_graphBackColor));
        canvas.SetPen(canvas.FontColor(), 1);
        canvas.Rectangle(m_mapRect);
        return;
    }
    if (m_backgroundDirty || m_background.size() != size()) {
        m_background = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so it is cleared before anything is drawn on it.
        m_background.fill(Qt::transparent);
        // Lives only to the end of this block, so its painter has finished when the image is
        // copied below.
        TGaugeCanvas own(m_background);
        DrawBackground(own);
        m_backgroundDirty = false;
    }
    canvas.Painter().drawImage(QPoint(0, 0), m_background);
    const int r = m_indicatorRadius;
    if (m_showRefIndicator && m_referenceValid) {
        const QColor colour = ColorToQColor(m_refIndicatorColor);
        const QPoint p = m_reference;
        canvas.SetPen(colour, 1);
        // The reference indicator is a hollow circle with a cross, which tells it apart from the
        // filled one. The solid style is put back afterwards for the drawing that follows.
        canvas.SetBrush(colour, Qt::NoBrush);
        canvas.Ellipse(QRect(QPoint(p.x() - r, p.y() - r), QPoint(p.x() + r - 1, p.y() + r - 1)));
        canvas.Line(QPoint(p.x() - r, p.y()), QPoint(p.x() + r, p.y()));
        canvas.Line(QPoint(p.x(), p.y() - r), QPoint(p.x(), p.y() + r));
        canvas.SetBrushStyle(Qt::SolidPattern);
    }
    DrawBeforeIndicator(canvas);
    const QColor colour = ColorToQColor(m_indicatorColor);
    const QPoint p = m_indicator;
    canvas.SetPen(colour, 1);
    canvas.SetBrush(colour);
    // With a radius of 4 and a centre of (50, 50) the corners are (46, 46) and (53, 53), a circle
    // 8 pixels wide.
    canvas.Ellipse(QRect(QPoint(p.x() - r, p.y() - r), QPoint(p.x() + r - 1, p.y() + r - 1)));
    DrawAfterIndicator(canvas);
}

void TTrackMap1::AssignGauge(const TTelemetryGauge* source)
{
    InitTrackMapState();
    TTelemetryGauge::AssignGauge(source);
    // The base's InitState has just turned this on again, so it has to be switched off a second
    // time.
    ClearBackground = false;
    // A source of another kind passes on only the common state, and the map settings stay at their
    // starting values.
    const auto* map = qobject_cast<const TTrackMap1*>(source);
    if (map == nullptr)
        return;
    SetShowSections(map->m_showSections);
    SetGraphBackColor(map->m_graphBackColor);
    SetTrackColor(map->m_trackColor);
    SetIndicatorColor(map->m_indicatorColor);
    SetSectionEndColor(map->m_sectionEndColor);
    SetSectionLineColor(map->m_sectionLineColor);
    SetTrackWidth(map->m_trackWidth);
    SetIndicatorRadius(map->m_indicatorRadius);
    SetShowRefIndicator(map->m_showRefIndicator);
    SetRefIndicatorColor(map->m_refIndicatorColor);
}

namespace {

// Returns a fresh table for each caller. The rows are bound to TTrackMap1 members, which
// TTrackMap2 inherits, so both stream classes can use them.
std::vector<CStreamProperty> TrackMapRows()
{
    using Self = TTrackMap1;
    return {BoolRow<Self>("ShowSections", &Self::GetShowSections, &Self::SetShowSections),
            ColourRow<Self>("GraphBackColor", &Self::GetGraphBackColor, &Self::SetGraphBackColor, clWhite),
            ColourRow<Self>("TrackColor", &Self::GetTrackColor, &Self::SetTrackColor, clBlack),
            ColourRow<Self>("IndicatorColor", &Self::GetIndicatorColor, &Self::SetIndicatorColor, clRed),
            ColourRow<Self>("SectionEndColor", &Self::GetSectionEndColor, &Self::SetSectionEndColor, clRed),
            ColourRow<Self>("SectionLineColor", &Self::GetSectionLineColor, &Self::SetSectionLineColor, clBlue),
            IntRow<Self>("TrackWidth", &Self::GetTrackWidth, &Self::SetTrackWidth, 2),
            IntRow<Self>("IndicatorRadius", &Self::GetIndicatorRadius, &Self::SetIndicatorRadius, 4),
            BoolRow<Self>("ShowRefIndicator", &Self::GetShowRefIndicator, &Self::SetShowRefIndicator),
            ColourRow<Self>("RefIndicatorColor", &Self::GetRefIndicatorColor, &Self::SetRefIndicatorColor, clSilver)};
}

} // namespace

const CStreamClass& TTrackMap1::StreamClass() const
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const CStreamClass streamClass = GaugeBaseStreamClass().Derived("TTrackMap1", kTagTrackMap1, TrackMapRows());
    return streamClass;
}

TTrackMap2::TTrackMap2(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds) : TTrackMap1(owner, slotIds)
{
    InitKeyState();
}

bool TTrackMap2::ShowOptions()
{
    // InitState leaves the id at 0, so a gauge without a channel gets the lap distance before the
    // dialog opens.
    if (GetChannelId() < 1)
        SetChannelId(kLapDistanceChannel);
    return RunTrackMapOptions(*this);
}

void TTrackMap2::InitKeyState()
{
    m_keyVisible = false;
    m_keyType = TMKEY_VIN;
    m_keyPos = TMKEYPOS_BL;
}

// The key settings mark the gauge changed even when they stay the same.
void TTrackMap2::SetKeyVisible(bool value)
{
    m_keyVisible = value;
    Modified = true;
    MarkBackground();
    SetRefreshPendingFlag(true);
}

void TTrackMap2::SetKeyType(eTrackMapKeyType value)
{
    m_keyType = value;
    Modified = true;
    MarkBackground();
    SetRefreshPendingFlag(true);
}

void TTrackMap2::SetKeyPos(eTrackMapKeyPos value)
{
    m_keyPos = value;
    Modified = true;
    MarkBackground();
    SetRefreshPendingFlag(true);
}

void TTrackMap2::AssignGauge(const TTelemetryGauge* source)
{
    // Comes first so that a source without key settings leaves the starting values and not those
    // the gauge had before.
    InitKeyState();
    TTrackMap1::AssignGauge(source);
    const auto* map = qobject_cast<const TTrackMap2*>(source);
    if (map == nullptr)
        return;
    // The base's AssignGauge resets this flag and does not copy it, so it is carried over here.
    SetBroadcastRXEnabled(map->GetBroadcastRXEnabled());
    SetKeyVisible(map->m_keyVisible);
    SetKeyType(map->m_keyType);
    SetKeyPos(map->m_keyPos);
}

const CStreamClass& TTrackMap2::StreamClass() const
{
    static const CStreamClass streamClass = [] {
        using Self = TTrackMap2;
        std::vector<CStreamProperty> rows = TrackMapRows();
        // The accessors belong to TTelemetryGauge. Naming Self explicitly lets their member
        // pointers convert to pointers of the derived class.
        rows.push_back(BoolRow<Self>("BroadcastRXEnabled", &Self::GetBroadcastRXEnabled, &Self::SetBroadcastRXEnabled));
        rows.push_back(BoolRow<Self>("KeyVisible", &Self::GetKeyVisible, &Self::SetKeyVisible));
        rows.push_back(EnumRow<Self>("KeyType", &Self::GetKeyType, &Self::SetKeyType, kKeyTypes, TMKEY_VIN));
        rows.push_back(EnumRow<Self>("KeyPos", &Self::GetKeyPos, &Self::SetKeyPos, kKeyPositions, TMKEYPOS_BL));
        // Derives from the base's stream class and not from that of TTrackMap1, because the shared
        // rows are already in the table.
        return GaugeBaseStreamClass().Derived("TTrackMap2", kTagTrackMap2, std::move(rows));
    }();
    return streamClass;
}

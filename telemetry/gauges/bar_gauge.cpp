/*
 * Shows one channel value as a bar that fills between a minimum and a maximum. LayOut turns the
 * settings, the last value and the text sizes into a Face of boxes, lines and placed texts without
 * touching a canvas, and DrawGauge then paints that Face, so whatever is to appear has to be put
 * into the Face first. The setters here ignore an equal value and report a real change through
 * SettingChanged. The stream rows are built on the same setters, so a loaded setting takes the
 * path of an edited one. The second class adds marker colours and an options dialog and reuses the
 * rest.
 */
#include "telemetry/gauges/bar_gauge.h"

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filers.h"
#include "foundation/progress.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/form_bar_gauge_options.h"
#include "telemetry/gauges/gauge_kinds.h"
#include "telemetry/gauges/gauge_markers.h"
#include "telemetry/gauges/gauge_painter.h"
#include "telemetry/gauges/gauge_stream_class.h"
#include "telemetry/gauges/gauge_value_text.h"
#include "telemetry/gauges/stream_rows.h"

#include <algorithm>
#include <limits>

namespace {

constexpr const char* kStyleNames[] = {"BGS_HORIZONTAL", "BGS_VERTICAL"};

// The initialiser does the registering, so no function has to be called for it. The && chain stops
// at the first call that returns false, which means the upgrade is registered only once both kinds
// are.
[[maybe_unused]] const bool kRegistered =
    RegisterGaugeKind(kTagBarGauge1, [](QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds) {
        return std::make_unique<TBarGauge1>(owner, slotIds);
    })
    && RegisterGaugeKind(
        kTagBarGauge2,
        [](QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds) { return std::make_unique<TBarGauge2>(owner, slotIds); },
        [](TTelemetryGauge& gauge) { static_cast<TBarGauge2&>(gauge).SetBarColor(clBlue); })
    && RegisterGaugeUpgrade(kTagBarGauge1, UpgradeByAssign(kTagBarGauge2));

// QRect takes a width and a height while the layout works with edges; right and bottom lie just
// outside the box. Box(5, 5, 95, 18) is 90 wide and 13 high.
QRect Box(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

// UpdateMinimumSize reads m_style, so the fields are set first.
TBarGauge1::TBarGauge1(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds) : TRangedGauge(owner, slotIds, 100)
{
    ResetFields();
    UpdateMinimumSize();
}

// Writes the colour and style members directly, so for them no change is reported and no caption
// is rebuilt.
void TBarGauge1::ResetFields()
{
    ResetRange();
    m_barColor = clBlack;
    m_graphBackColor = clWhite;
    m_style = BGS_HORIZONTAL;
}

// A standing bar has its labels to the left of it and gets 10 more pixels of least width.
void TBarGauge1::UpdateMinimumSize()
{
    SetMinimumSize(m_style == BGS_VERTICAL ? 60 : 50, 50);
}

void TBarGauge1::SetBarColor(TColor colour)
{
    if (colour == m_barColor)
        return;
    m_barColor = colour;
    // A colour moves nothing on the face, so the geometry stays valid.
    SettingChanged(false);
}

void TBarGauge1::SetGraphBackColor(TColor colour)
{
    if (colour == m_graphBackColor)
        return;
    m_graphBackColor = colour;
    SettingChanged(false);
}

void TBarGauge1::SetStyle(eBAR_GAUGE_STYLE style)
{
    if (style == m_style)
        return;
    m_style = style;
    // GetCaptionText reads m_style, so the member has to be set before this line. The caption
    // shown until now gives way to the default one of the new style.
    SetCaption(GetCaptionText());
    UpdateMinimumSize();
    SettingChanged(true);
}

// LayOut asks for a marker colour only where HasMarkerColors is true, so this answer does not
// reach the face of a first-version bar.
TColor TBarGauge1::GetMarkerColor(int) const
{
    return clWindow;
}

std::string TBarGauge1::GetCaptionText() const
{
    return DefaultCaptionFor(GetChannelId(), m_style);
}

// A missing channel list and an unknown channel both end in "No Channel" for a standing bar. The
// abbreviation is a field of fixed size, so its length is passed along with it.
std::string TBarGauge1::DefaultCaptionFor(std::int16_t channel, eBAR_GAUGE_STYLE style)
{
    if (style != BGS_VERTICAL)
        return ChannelCaptionText(channel);
    const ChannelList* channels = GetMasterChannelList();
    CHANNEL_LIST_ENTRY entry;
    if (channels == nullptr || !channels->TryGetChannel(channel, entry))
        return "No Channel";
    const DisplayUnits units(entry.DataType, entry.Units, entry.DecimalExponent, -1);
    return FixedFieldText(entry.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize) + " "
        + units.GetBracketedAbbreviation(false);
}

// The source may be a gauge of another kind. The reset comes first so that bar settings which such
// a source cannot supply are at their defaults, and the copying stops at the failed cast.
void TBarGauge1::AssignGauge(const TTelemetryGauge* source)
{
    ResetFields();
    TTelemetryGauge::AssignGauge(source);
    const auto* bar = dynamic_cast<const TBarGauge1*>(source);
    if (bar == nullptr)
        return;
    SetMinValue(bar->GetMinValue());
    SetMaxValue(bar->GetMaxValue());
    SetBarColor(bar->GetBarColor());
    SetGraphBackColor(bar->GetGraphBackColor());
    SetStyle(bar->GetStyle());
    for (int marker = 0; marker < 2; ++marker) {
        SetMarkerPoint(marker, bar->GetMarkerPoint(marker));
        SetMarkerShown(marker, bar->GetMarkerShown(marker));
    }
}

// Works with the value as received, not with the one LayOut clamps to the range.
TColor TBarGauge1::FillColour() const
{
    return HasMarkerColors() ? m_markers.PassedColour(GetMinValue(), m_value, m_barColor) : m_barColor;
}

// Both styles share the part up to the markers lambda; the lying bar returns early and the
// standing one follows. Values stay raw until they become pixels or text. A text that would run
// into its neighbour is left out of the Face.
TBarGauge1::Face TBarGauge1::LayOut(const TTextMeasure& measure, int width, int height) const
{
    Face face;
    const int th = measure.Height;
    const int ovh = measure.Overhang;
    const int mcw = measure.MaxCharWidth;
    const std::int32_t min = GetMinValue();
    const std::int32_t max = GetMaxValue();
    // The range in 32 bits: max − min may not fit 16.
    const std::int32_t range = max - min;
    // The minimum may be set above the maximum. std::clamp needs its bounds in order, so they are
    // sorted here; the negative range then drops the bar further down.
    const std::int32_t value = std::clamp(m_value, std::min(min, max), std::max(min, max));
    face.FillColour = FillColour();
    face.CaptionBox = Box(5, 5, width - 5, 5 + th);
    // The bar starts half a line below the caption: with a text height of 12 the caption box ends
    // at 17 and the bar begins at 5 + 18 = 23.
    const int top = GetCaption().empty() ? 10 : 5 + th * 3 / 2;

    const std::string minText = GaugeRaw16Text(GetChannelUnits(), GetMinValue(), false);
    const std::string maxText = GaugeRaw16Text(GetChannelUnits(), GetMaxValue(), false);
    // Written from the unclamped value, so a reading outside the range is still shown as it is
    // while the bar stops at its end.
    const std::string valueText = GaugeRaw32Text(GetChannelUnits(), m_value, false);
    const int minWidth = measure.WidthOf(minText);
    const int maxWidth = measure.WidthOf(maxText);
    const int valueWidth = measure.WidthOf(valueText);

    // Used by both styles; lineAt turns a raw point into a line across the bar. A hidden marker or
    // one outside the range adds nothing.
    auto markers = [&](auto&& lineAt) {
        for (int marker = 0; marker < 2; ++marker) {
            const std::int32_t point = m_markers.Point(marker);
            if (!m_markers.Shown(marker) || point < min || point > max)
                continue;
            Face::Marker line;
            line.Line = lineAt(point);
            // A passed marker lies inside the fill, which may have that marker's own colour, so it
            // is drawn in the background colour to stand out. A marker equal to the value does not
            // count as passed.
            if (HasMarkerColors())
                line.Colour = point < m_value ? m_graphBackColor : GetMarkerColor(marker);
            face.Markers.push_back(line);
        }
    };

    if (m_style != BGS_VERTICAL) {
        const int textY = height - 5 - th;
        const int left = 5;
        const int right = width - 5;
        const int bottom = textY - 2;
        // A range of 0 or below would make the divisions meaningless, so the bar is dropped and
        // the texts alone remain.
        if (bottom > top && range > 0) {
            face.HasBar = true;
            // With a width of 210, a range of 0 to 100 and a value of 25, x is 5 + 25 * 200 / 100
            // = 55: Fill covers 5 to 55 and Back 55 to 205. At either end of the range one of the
            // two boxes stays empty.
            const int x = std::clamp(left + MulDiv(value - min, right - left, range), left, right);
            face.Frame = Box(left - 1, top - 1, right + 1, bottom + 1);
            if (x < right)
                face.Back = Box(x, top, right, bottom);
            if (x > left)
                face.Fill = Box(left, top, x, bottom);
            markers([&](std::int32_t point) {
                const int at = left + MulDiv(point - min, right - left, range);
                return LineSegment{at, top, at, bottom};
            });
        }
        face.Minimum = PlacedText{minText, left, textY};
        const int vx = (left + right - valueWidth - ovh) / 2;
        // The centred value needs a gap of one wide character after the minimum. The maximum below
        // is tested against the value's place whether or not the value is shown.
        if (vx >= left + minWidth + mcw + ovh)
            face.Value = PlacedText{valueText, vx, textY};
        const int mx = right - maxWidth - ovh;
        if (mx >= vx + valueWidth + ovh + mcw)
            face.Maximum = PlacedText{maxText, mx, textY};
        return face;
    }

    const int bottom = height - 10;
    // The label column is at least as wide as "32767.", so changing values with shorter texts do
    // not shift the bar sideways. A wider text still pushes it to the right.
    const int labels = std::max({measure.WidthOf("32767."), minWidth, maxWidth, valueWidth}) + ovh;
    const int left = labels + 10;
    const int right = width - 10;
    if (right > left && range > 0) {
        face.HasBar = true;
        // Pixels count downwards, so top - bottom is negative and larger values move up. With top
        // 10, bottom 100, a range of 0 to 100 and a value of 20, y is 100 - 18 = 82.
        const int y = std::clamp(bottom + MulDiv(value - min, top - bottom, range), top, bottom);
        face.Frame = Box(left - 1, top - 1, right + 1, bottom + 1);
        if (y > top)
            face.Back = Box(left, top, right, y);
        if (y < bottom)
            face.Fill = Box(left, y, right, bottom);
        markers([&](std::int32_t point) {
            const int at = bottom + MulDiv(point - min, top - bottom, range);
            return LineSegment{left, at, right, at};
        });
    }
    // Aligns a label to the right, ending 5 pixels before the bar.
    auto beside = [&](int textWidth) { return left - 5 - textWidth - ovh; };
    face.Maximum = PlacedText{maxText, beside(maxWidth), top};
    // Holds the lower edge of the last text placed. The maximum is always there; the value and
    // then the minimum are added only if they start below that edge.
    int lowest = top + th;
    const int middle = (bottom + top - th) / 2;
    if (middle > lowest) {
        face.Value = PlacedText{valueText, beside(valueWidth), middle};
        lowest = middle + th;
    }
    if (bottom - th > lowest)
        face.Minimum = PlacedText{minText, beside(minWidth), bottom - th};
    return face;
}

void TBarGauge1::DrawGauge(TGaugeCanvas& canvas)
{
    const Face face = LayOut(MeasureOf(canvas.Painter()), width(), height());
    const QColor fontColour = canvas.FontColor();
    if (face.HasBar) {
        canvas.SetBrush(fontColour);
        canvas.FrameRect(face.Frame);
        canvas.SetBrush(ColorToQColor(m_graphBackColor));
        canvas.FillRect(face.Back);
        canvas.SetBrush(ColorToQColor(face.FillColour));
        canvas.FillRect(face.Fill);
        for (const Face::Marker& marker : face.Markers) {
            canvas.SetPenColor(marker.Colour ? ColorToQColor(*marker.Colour) : fontColour);
            canvas.LineExcludingEnd(QPoint(marker.Line.X1, marker.Line.Y1), QPoint(marker.Line.X2, marker.Line.Y2));
        }
    }
    canvas.SetBrush(ColorToQColor(GetColor()));
    canvas.SetPenColor(fontColour);
    if (!GetCaption().empty())
        canvas.DrawText(face.CaptionBox, AnsiToUnicode(GetCaption()), DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    // The loop runs over addresses so that the value can be told from the other two texts; it
    // alone takes the colour of the fill.
    for (const std::optional<PlacedText>* text : {&face.Minimum, &face.Value, &face.Maximum}) {
        if (!*text)
            continue;
        canvas.SetFontColor(text == &face.Value ? ColorToQColor(face.FillColour) : fontColour);
        canvas.TextOut(QPoint((*text)->X, (*text)->Y), AnsiToUnicode((*text)->Text));
    }
    canvas.SetFontColor(fontColour);
}

// Shared by both versions, which append their own marker rows.
std::vector<CStreamProperty> TBarGauge1::OwnStreamRows()
{
    using Self = TBarGauge1;
    std::vector<CStreamProperty> rows = RangeStreamRows(100);
    rows.push_back(ColourRow<Self>("BarColor", &Self::GetBarColor, &Self::SetBarColor, 0));
    rows.push_back(ColourRow<Self>("GraphBackColor", &Self::GetGraphBackColor, &Self::SetGraphBackColor, clWhite));
    rows.push_back(EnumRow<Self>("Style", &Self::GetStyle, &Self::SetStyle, kStyleNames, BGS_HORIZONTAL));
    // The caption rows follow Style because SetStyle overwrites the caption; one applied before it
    // would be lost.
    for (CStreamProperty& row : CaptionStreamProperties())
        rows.push_back(std::move(row));
    return rows;
}

const CStreamClass& TBarGauge1::StreamClass() const
{
    // Built at the first call and then shared by the gauges of this class.
    static const CStreamClass streamClass = [] {
        std::vector<CStreamProperty> rows = OwnStreamRows();
        for (CStreamProperty& row : MarkerListRows(false))
            rows.push_back(std::move(row));
        return GaugeBaseStreamClass().Derived("TBarGauge1", kTagBarGauge1, std::move(rows));
    }();
    return streamClass;
}

// The bar is black after construction; the blue one comes from the function registered with this
// kind.
TBarGauge2::TBarGauge2(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds) : TBarGauge1(owner, slotIds) {}

// Goes past the first version's fixed answer to the stored marker colours of the range base.
TColor TBarGauge2::GetMarkerColor(int index) const
{
    return TRangedGauge::GetMarkerColor(index);
}

bool TBarGauge2::ShowOptions()
{
    TFormBarGaugeOptions dialog(this, GetChannelList(), nullptr);
    return dialog.Run();
}

// A first-version source has no marker colours to give, so for it the copy ends with the shared
// settings.
void TBarGauge2::AssignGauge(const TTelemetryGauge* source)
{
    TBarGauge1::AssignGauge(source);
    if (const auto* bar = dynamic_cast<const TBarGauge2*>(source)) {
        SetMarkerColor(0, bar->GetMarkerColor(0));
        SetMarkerColor(1, bar->GetMarkerColor(1));
    }
}

const CStreamClass& TBarGauge2::StreamClass() const
{
    static const CStreamClass streamClass = [] {
        std::vector<CStreamProperty> rows = OwnStreamRows();
        for (CStreamProperty& row : MarkerListRows(true))
            rows.push_back(std::move(row));
        return GaugeBaseStreamClass().Derived("TBarGauge2", kTagBarGauge2, std::move(rows));
    }();
    return streamClass;
}

/*
 * Shows one channel value as text. SetValue stores the raw number and asks for a refresh; the text
 * is made only when the face is laid out, from the channel's units, the time format and whether
 * there is a title. The title is also the only record of whether a title is shown, so
 * SetShowTitle, SetText, ChannelChanged and ReadTrailing all act on the same string.
 */
#include "telemetry/gauges/numeric_display.h"

#include "foundation/canvas_helpers.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/component_stream.h"
#include "telemetry/gauges/gauge_kinds.h"
#include "telemetry/gauges/gauge_stream_class.h"
#include "telemetry/gauges/gauge_painter.h"
#include "telemetry/gauges/gauge_value_text.h"
#include "telemetry/gauges/form_numeric_display_options.h"

#include <QFontMetrics>

namespace {

constexpr std::int32_t kTextFlags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;

constexpr const char* kTimeFormats[] = {"tf_DEFAULT", "tf_HHMM", "tf_HHMMSS", "tf_MMSS", "tf_MMSSHH", "tf_SSHH",
                                        "tf_DECIMAL"};

[[maybe_unused]] const bool kRegistered = RegisterGaugeKind(kTagNumericDisplay, [](QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds) {
    return std::make_unique<TNumericDisplay>(owner, slotIds);
});

} // namespace

TNumericDisplay::TNumericDisplay(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds)
    : TTelemetryGauge(owner, slotIds)
{
    SetMinimumSize(50, 30);
}

void TNumericDisplay::SetShowTitle(bool value)
{
    // No separate flag exists, so switching the title off loses its text, and switching it on
    // cannot bring it back.
    if (!value)
        SetText(std::string());
}

void TNumericDisplay::SetText(const std::string& text)
{
    ChangeProperty(m_text, text, false);
}

void TNumericDisplay::SetTimeFormat(eTIME_FORMAT format)
{
    ChangeProperty(m_timeFormat, format, false);
}

void TNumericDisplay::SetValue(std::uint32_t, std::int32_t value, std::int32_t)
{
    // Repeated samples cost no redraw. The value starts at 0, so a first sample of 0 asks for none
    // either: the face already shows it.
    if (value == m_value)
        return;
    m_value = value;
    SetRefreshPendingFlag(true);
}

bool TNumericDisplay::ShowOptions()
{
    TFormNumericDisplayOptions dialog(this, GetChannelList(), nullptr);
    return dialog.Run();
}

void TNumericDisplay::ChannelChanged()
{
    TTelemetryGauge::ChannelChanged();
    // The title follows the channel: the new caption replaces a title set by hand and can bring
    // one back after SetShowTitle(false).
    SetText(GetCaption());
}

QString TNumericDisplay::ValueText() const
{
    return AnsiToUnicode(GaugeTimeText(GetChannelUnits(), m_value, m_text.empty(), m_timeFormat));
}

TNumericDisplay::Face TNumericDisplay::LayOut(const QFontMetrics& metrics, int averageCharWidth,
                                               const QRect& client) const
{
    Face face;
    face.ValueBox = client.adjusted(10, 5, -10, -5);
    face.ValueText = ValueText();
    if (!m_text.empty()) {
        face.TitleBox = face.ValueBox;
        // The value keeps its full width and the title gets the rest, less one average character
        // as a gap. In a client 200 wide the value box runs from 10 to 189; a value 40 wide and a
        // character of 6 put the title's right edge at 143, leaving it 134. A value as wide as the
        // box leaves the title a width below zero.
        face.TitleBox.setRight(face.ValueBox.right() - metrics.horizontalAdvance(face.ValueText) - averageCharWidth);
        face.TitleText = EndEllipsisText(metrics, AnsiToUnicode(m_text), face.TitleBox.width());
    }
    return face;
}

void TNumericDisplay::DrawGauge(TGaugeCanvas& canvas)
{
    // Laid out anew at each paint, because the title's room depends on how wide the current
    // value's text is.
    const Face face = LayOut(canvas.FontMetrics(), GetAveCharWidth(canvas.Painter()), rect());
    canvas.DrawText(face.ValueBox, face.ValueText, kTextFlags | DT_RIGHT);
    // Tests the shortened text, which also covers the case without a title, where LayOut leaves it
    // empty.
    if (!face.TitleText.isEmpty())
        canvas.DrawText(face.TitleBox, face.TitleText, kTextFlags | DT_LEFT | DT_END_ELLIPSIS);
}

const CStreamClass& TNumericDisplay::StreamClass() const
{
    static const CStreamClass streamClass = [] {
        using Self = TNumericDisplay;
        const CPropertyValue none = CPropertyValue::Of(0);
        CStreamProperty timeFormat = IntegerProperty<Self>(
                                         "TimeFormat", [](const Self& g) { return std::int64_t{g.GetTimeFormat()}; },
                                         [](Self& g, std::int64_t v) { g.SetTimeFormat(static_cast<eTIME_FORMAT>(v)); },
                                         EStreamType::Enumeration)
                                         .WithDefault(none);
        timeFormat.Names = kTimeFormats;
        return GaugeBaseStreamClass().Derived(
            "TNumericDisplay", kTagNumericDisplay,
            {BooleanProperty<Self>(
                 "ShowTitle", [](const Self& g) { return g.GetShowTitle(); }, [](Self& g, bool v) { g.SetShowTitle(v); })
                 .WithDefault(none),
             TextProperty<Self>(
                 "Text", [](const Self& g) { return g.GetText(); }, [](Self& g, const std::string& v) { g.SetText(v); })
                 .WithDefault(CPropertyValue::OfText(std::string())),
             timeFormat});
    }();
    return streamClass;
}

void TNumericDisplay::WriteTrailing(CComponentWriter& writer) const
{
    writer.WriteString(m_text);
}

void TNumericDisplay::ReadTrailing(CComponentReader& reader)
{
    std::string title;
    // The title has already come with the Text property, so an item without this string keeps that
    // one; where the string is there, it has the last word.
    if (reader.ReadStringIfThere(title))
        SetText(title);
}

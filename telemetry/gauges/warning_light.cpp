/*
 * Turns a channel's raw value into a lit or unlit state by testing chosen bits, and paints that
 * state as a filled rectangle behind a wrapped, centred label. Incoming samples only store the
 * value and ask for a refresh when the state flips; drawing works the state out again from the
 * stored value, mask and polarity. The same settings are reachable through a table of stream
 * properties, and the label is also written a second time as trailing data. Two free functions
 * convert the mask to and from hexadecimal text.
 */
#include "telemetry/gauges/warning_light.h"

#include "platform/ansi_text.h"
#include "telemetry/gauges/component_stream.h"
#include "telemetry/gauges/form_warning_light_options.h"
#include "telemetry/gauges/gauge_kinds.h"
#include "telemetry/gauges/gauge_painter.h"
#include "telemetry/gauges/gauge_stream_class.h"
#include "telemetry/gauges/stream_rows.h"

#include <QFontMetrics>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// Initialising this constant is what registers the gauge kind, before any code reads it; the
// factory passes owner and slot ids straight on.
[[maybe_unused]] const bool kRegistered =
    RegisterGaugeKind(kTagWarningLight, [](QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds) {
        return std::make_unique<TWarningLight>(owner, slotIds);
    });

} // namespace

TWarningLight::TWarningLight(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds) : TTelemetryGauge(owner, slotIds)
{
    SetMinimumSize(50, 30);
}

void TWarningLight::SetActiveLow(bool value)
{
    ChangeProperty(m_activeLow, value, false);
}

void TWarningLight::SetActiveBackColor(TColor colour)
{
    ChangeProperty(m_activeBackColor, colour, false);
}

void TWarningLight::SetActiveTextColor(TColor colour)
{
    ChangeProperty(m_activeTextColor, colour, false);
}

std::uint16_t TWarningLight::BitPositionMask(std::int32_t position)
{
    // The unsigned cast makes a negative position wrap instead of giving a negative shift.
    // Position 35 becomes 3 and gives 0x0008; positions 16 to 31, and -1 (which becomes 31), shift
    // the bit out of the 16 kept and give mask 0.
    const std::uint32_t shift = static_cast<std::uint32_t>(position) % 32u;
    return static_cast<std::uint16_t>(std::uint32_t{1} << shift);
}

void TWarningLight::SetBitPosition(std::int32_t position)
{
    SetBitMask(BitPositionMask(position));
}

void TWarningLight::SetText(const std::string& text)
{
    ChangeProperty(m_text, text, false);
}

void TWarningLight::SetBitMask(std::uint16_t mask)
{
    ChangeProperty(m_bitMask, mask, false);
}

bool TWarningLight::LightIsActive(std::uint16_t mask, std::int32_t value, bool activeLow)
{
    // The mask is widened with zeros, so only the low 16 bits of the value count. With mask
    // 0x0004, value 6 has the bit set and lights an active-high gauge; value 3 does not, and
    // lights an active-low one. Mask 0 never finds a bit, which leaves the state equal to
    // activeLow.
    const bool set = (std::uint32_t{mask} & static_cast<std::uint32_t>(value)) != 0;
    return set != activeLow;
}

void TWarningLight::SetValue(std::uint32_t, std::int32_t value, std::int32_t)
{
    // The old state has to be read before m_value is overwritten. A value that changes without
    // flipping the state is stored but requests no refresh.
    const bool before = IsActive();
    m_value = value;
    if (IsActive() != before)
        SetRefreshPendingFlag(true);
}

bool TWarningLight::ShowOptions()
{
    TFormWarningLightOptions dialog(this, GetChannelList(), nullptr);
    return dialog.Run();
}

void TWarningLight::DrawGauge(TGaugeCanvas& canvas)
{
    const QRect client = rect();
    // An inactive light draws no fill and keeps the font colour the canvas arrived with.
    if (IsActive()) {
        canvas.SetBrush(ColorToQColor(m_activeBackColor));
        canvas.SetFontColor(ColorToQColor(m_activeTextColor));
        canvas.FillRect(client);
    }
    if (m_text.empty())
        return;
    const QString text = AnsiToUnicode(m_text);
    // The huge height lets the label wrap by width alone, so the result is its true wrapped
    // height.
    const QRect measured = canvas.FontMetrics().boundingRect(QRect(0, 0, client.width(), 0x7FFF),
                                                             Qt::AlignLeft | Qt::TextWordWrap, text);
    // A label taller than the gauge gives a negative top, so it overflows above and below alike.
    const int top = (client.height() - measured.height()) / 2;
    const int left = (client.width() - measured.width()) / 2;
    canvas.SetTransparent(true);
    // QRect::right() is the last column inside, hence the + 1. A client 100 wide with text 60 wide
    // starts at 20 and gets the remaining 80. DT_NOPREFIX keeps an ampersand in the label literal.
    canvas.DrawText(QRect(left, top, client.right() + 1 - left, measured.height()), text, DT_WORDBREAK | DT_NOPREFIX);
    canvas.SetTransparent(false);
}

const CStreamClass& TWarningLight::StreamClass() const
{
    using Self = TWarningLight;
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const CStreamClass streamClass = [] {
        auto colour = [](const char* name, TColor (Self::*get)() const, void (Self::*set)(TColor), TColor initial) {
            // The initial colours repeat the header's member initialisers, while the default is
            // black for both; change an initialiser and its row together.
            return ColourRow<Self>(name, get, set, clBlack).WithInitial(CPropertyValue::Of(initial));
        };
        std::vector<CStreamProperty> rows;
        rows.push_back(BoolRow<Self>("ActiveLow", &Self::GetActiveLow, &Self::SetActiveLow));
        rows.push_back(colour("ActiveBackColor", &Self::GetActiveBackColor, &Self::SetActiveBackColor, clRed));
        rows.push_back(colour("ActiveTextColor", &Self::GetActiveTextColor, &Self::SetActiveTextColor, clWhite));
        // This row and BitMask both end in m_bitMask, so whichever is applied last decides the
        // mask. The getter has no position to report and returns 0.
        rows.push_back(IntegerProperty<Self>(
                           "BitPosition", [](const Self&) { return std::int64_t{0}; },
                           [](Self& g, std::int64_t v) { g.SetBitPosition(static_cast<std::int32_t>(v)); })
                           .Never());
        rows.push_back(TextProperty<Self>(
                           "Text", [](const Self& g) { return g.GetText(); },
                           [](Self& g, const std::string& v) { g.SetText(v); })
                           .WithDefault(CPropertyValue::OfText(std::string())));
        rows.push_back(IntegerProperty<Self>(
                           "BitMask", [](const Self& g) { return std::int64_t{g.GetBitMask()}; },
                           [](Self& g, std::int64_t v) { g.SetBitMask(static_cast<std::uint16_t>(v)); })
                           .WithDefault(CPropertyValue::Of(0))
                           .WithInitial(CPropertyValue::Of(1))
                           .Range(0, 65535));
        return GaugeBaseStreamClass().Derived("TWarningLight", kTagWarningLight, std::move(rows));
    }();
    return streamClass;
}

void TWarningLight::WriteTrailing(CComponentWriter& writer) const
{
    writer.WriteString(m_text);
}

void TWarningLight::ReadTrailing(CComponentReader& reader)
{
    std::string text;
    // Without a trailing string the label already set stays as it is.
    if (reader.ReadStringIfThere(text))
        SetText(text);
}

std::optional<std::uint16_t> ParseBitMask(const std::string& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    // The cast matters because isspace is undefined for a negative char.
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    const std::string trimmed = text.substr(first, last - first);
    if (trimmed.empty())
        return std::nullopt;
    const char* begin = trimmed.c_str();
    char* end = nullptr;
    // strtoul sets errno on overflow but never clears it, so a stale ERANGE would reject good
    // input.
    errno = 0;
    const unsigned long value = std::strtoul(begin, &end, 16);
    // Nothing read or characters left; a negative number comes back huge.
    if (end == begin || *end != '\0' || errno == ERANGE)
        return std::nullopt;
    // " 0x1F " gives 31, "1G" already failed at the G, and "10000" is 65536 and fails here. Zero
    // is refused because it would select no bit.
    if (value == 0 || value > 0xFFFF)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

std::string BitMaskText(std::uint16_t mask)
{
    // Four digits and the terminator fit; 31 becomes "001F", which ParseBitMask reads back.
    char text[8];
    std::snprintf(text, sizeof(text), "%04X", static_cast<unsigned>(mask));
    return text;
}

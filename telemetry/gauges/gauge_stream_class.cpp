/*
 * Builds the table that maps property names in a layout to getters and setters of a gauge. Each
 * row pairs a name with functions that read and change a live gauge, plus a default or a condition
 * that decides whether the value is written. The base table is made once and shared; the caption
 * rows are built anew on each call, for kinds that append them to their own table. Values travel
 * as 64-bit integers or strings, and the setters narrow them to the gauge's own types.
 */
#include "telemetry/gauges/gauge_stream_class.h"

#include "telemetry/gauges/telemetry_gauge.h"

#include <cstdint>
#include <limits>
#include <type_traits>

namespace {

using Gauge = TTelemetryGauge;

constexpr const char* kHelpTypes[] = {"htKeyword", "htContext"};
constexpr std::int64_t kInt16Min = std::numeric_limits<std::int16_t>::min();
constexpr std::int64_t kInt16Max = std::numeric_limits<std::int16_t>::max();

// A row over one field of the control's kept properties.
template <class Field>
CStreamProperty ControlField(const char* name, EStreamType type, Field TControlProperties::*member)
{
    // Text fields go through as they are; the other field types, flags among them, travel as
    // 64-bit integers and are cast back to the field's type. Either setter copies the whole
    // record, changes one member and hands the record back, so the other kept properties stay as
    // they were and the gauge sees the change through SetControlProperties. The member pointer is
    // captured by value because the row outlives this call.
    if constexpr (std::is_same_v<Field, std::string>) {
        return TextProperty<Gauge>(
            name, [member](const Gauge& gauge) { return gauge.GetControlProperties().*member; },
            [member](Gauge& gauge, const std::string& value) {
                TControlProperties properties = gauge.GetControlProperties();
                properties.*member = value;
                gauge.SetControlProperties(properties);
            },
            type);
    } else {
        return IntegerProperty<Gauge>(
            name, [member](const Gauge& gauge) { return static_cast<std::int64_t>(gauge.GetControlProperties().*member); },
            [member](Gauge& gauge, std::int64_t value) {
                TControlProperties properties = gauge.GetControlProperties();
                properties.*member = static_cast<Field>(value);
                gauge.SetControlProperties(properties);
            },
            type);
    }
}

// Fixes the owner type to the gauge, so that the flag rows below can pass plain lambdas.
CStreamProperty Flag(const char* name, std::function<bool(const Gauge&)> get, std::function<void(Gauge&, bool)> set)
{
    return BooleanProperty<Gauge>(name, std::move(get), std::move(set));
}

CStreamClass MakeGaugeBaseStreamClass()
{
    // A value equal to its row's default can be left out of a layout, so these defaults have to
    // agree with what a newly made gauge holds; otherwise an omitted value would come back as a
    // different one. When changing a default, consider layouts already written without the value.
    const CPropertyValue zero = CPropertyValue::Of(0);
    const CPropertyValue no = CPropertyValue::Of(0);
    const CPropertyValue yes = CPropertyValue::Of(1);
    const CPropertyValue none = CPropertyValue::OfText(std::string());
    const CPropertyValue margin = CPropertyValue::Of(3);

    std::vector<CStreamProperty> rows;
    rows.push_back(IntegerProperty<Gauge>(
                       "Tag", [](const Gauge& g) { return std::int64_t{g.Tag}; },
                       [](Gauge& g, std::int64_t v) { g.Tag = static_cast<int>(v); })
                       .WithDefault(zero));
    rows.push_back(ControlField("AlignWithMargins", EStreamType::Boolean, &TControlProperties::AlignWithMargins)
                       .WithDefault(no));
    // Left and Top have no default, since a position has to be written even when it is 0. Each
    // setter keeps the other coordinate, so the two can be read in either order: from (0, 0), Left
    // 40 moves the gauge to (40, 0) and Top 25 then to (40, 25).
    rows.push_back(IntegerProperty<Gauge>(
        "Left", [](const Gauge& g) { return std::int64_t{g.x()}; },
        [](Gauge& g, std::int64_t v) { g.move(static_cast<int>(v), g.y()); }));
    rows.push_back(IntegerProperty<Gauge>(
        "Top", [](const Gauge& g) { return std::int64_t{g.y()}; },
        [](Gauge& g, std::int64_t v) { g.move(g.x(), static_cast<int>(v)); }));
    // Width and Height work like the position, each keeping the other side. The widget's own
    // minimum and maximum size still apply in resize, so the width read back can differ from the
    // one set.
    rows.push_back(IntegerProperty<Gauge>(
                       "Width", [](const Gauge& g) { return std::int64_t{g.width()}; },
                       [](Gauge& g, std::int64_t v) { g.resize(static_cast<int>(v), g.height()); })
                       .Range(0, 65535));
    rows.push_back(IntegerProperty<Gauge>(
                       "Height", [](const Gauge& g) { return std::int64_t{g.height()}; },
                       [](Gauge& g, std::int64_t v) { g.resize(g.width(), static_cast<int>(v)); })
                       .Range(0, 65535));
    rows.push_back(ControlField("Cursor", EStreamType::Cursor, &TControlProperties::Cursor)
                       .WithDefault(zero)
                       .Range(kInt16Min, kInt16Max));
    rows.push_back(ControlField("Hint", EStreamType::Text, &TControlProperties::Hint).WithDefault(none));
    // The default named yes is simply the number 1 here, which is the second of the two names,
    // "htContext". The order of kHelpTypes therefore must not change.
    CStreamProperty helpType =
        ControlField("HelpType", EStreamType::Enumeration, &TControlProperties::HelpType).WithDefault(yes);
    helpType.Names = kHelpTypes;
    rows.push_back(helpType);
    rows.push_back(ControlField("HelpKeyword", EStreamType::Text, &TControlProperties::HelpKeyword).WithDefault(none));
    rows.push_back(ControlField("HelpContext", EStreamType::Integer, &TControlProperties::HelpContext).WithDefault(zero));
    rows.push_back(ControlField("Margins.Left", EStreamType::Integer, &TControlProperties::MarginLeft).WithDefault(margin));
    rows.push_back(ControlField("Margins.Top", EStreamType::Integer, &TControlProperties::MarginTop).WithDefault(margin));
    rows.push_back(
        ControlField("Margins.Right", EStreamType::Integer, &TControlProperties::MarginRight).WithDefault(margin));
    rows.push_back(
        ControlField("Margins.Bottom", EStreamType::Integer, &TControlProperties::MarginBottom).WithDefault(margin));
    rows.push_back(ControlField("CustomHint", EStreamType::Component, &TControlProperties::CustomHint).WithDefault(none));
    rows.push_back(ControlField("ParentCustomHint", EStreamType::Boolean, &TControlProperties::ParentCustomHint)
                       .WithDefault(yes));

    // The range matches the std::int16_t the setter casts to; the cast alone would turn 40000 into
    // -25536.
    rows.push_back(IntegerProperty<Gauge>(
                       "ChannelId", [](const Gauge& g) { return std::int64_t{g.GetChannelId()}; },
                       [](Gauge& g, std::int64_t v) { g.SetChannelId(static_cast<std::int16_t>(v)); })
                       .WithDefault(zero)
                       .Range(kInt16Min, kInt16Max));
    // The condition receives a plain QObject and casts it without a check, so this table may only
    // be used with gauges. The font rows below rely on the same rule.
    rows.push_back(IntegerProperty<Gauge>(
                       "SecondChannelId", [](const Gauge& g) { return std::int64_t{g.GetSecondChannelId()}; },
                       [](Gauge& g, std::int64_t v) { g.SetSecondChannelId(static_cast<std::int16_t>(v)); })
                       .WithDefault(zero)
                       .Range(kInt16Min, kInt16Max)
                       .StoredWhen([](const QObject& o) { return static_cast<const Gauge&>(o).IsSecondChannelIdStored(); }));
    rows.push_back(Flag("EndOfLap", [](const Gauge& g) { return g.GetEndOfLap(); },
                        [](Gauge& g, bool v) { g.SetEndOfLap(v); })
                       .WithDefault(no));
    rows.push_back(Flag("Modified", [](const Gauge& g) { return g.Modified; }, [](Gauge& g, bool v) { g.Modified = v; })
                       .Never());
    rows.push_back(Flag("AlarmActiveFlag", [](const Gauge& g) { return g.GetAlarmActiveFlag(); },
                        [](Gauge& g, bool v) { g.SetAlarmActiveFlag(v); })
                       .Never());
    rows.push_back(Flag("RefreshPendingFlag", [](const Gauge& g) { return g.GetRefreshPendingFlag(); },
                        [](Gauge& g, bool v) { g.SetRefreshPendingFlag(v); })
                       .Never());
    rows.push_back(Flag("GreyedOut", [](const Gauge& g) { return g.GetGreyedOut(); },
                        [](Gauge& g, bool v) { g.SetGreyedOut(v); })
                       .Never());
    // The font is handled as one record spread over several rows, which share a single condition:
    // they are written only while the gauge has a font of its own. ParentFont follows with true as
    // its default, so a gauge that takes its parent's font needs neither the font rows nor the
    // flag in the layout.
    for (CStreamProperty& row : FontProperties(
             "Font", [](const QObject& o) { return static_cast<const Gauge&>(o).GetFontRecord(); },
             [](QObject& o, const TFontRecord& record) { static_cast<Gauge&>(o).SetFontRecord(record); },
             [](const QObject& o) { return !static_cast<const Gauge&>(o).GetParentFont(); }))
        rows.push_back(std::move(row));
    rows.push_back(Flag("ParentFont", [](const Gauge& g) { return g.GetParentFont(); },
                        [](Gauge& g, bool v) { g.SetParentFont(v); })
                       .WithDefault(yes));
    return CStreamClass{"TTelemetryGauge", 0, std::move(rows)};
}

} // namespace

std::vector<CStreamProperty> CaptionStreamProperties()
{
    // Between them the two rows tell three states apart. With a default caption of "RPM", the
    // caption "RPM" writes neither row, "Oil" writes Caption, and an empty one writes only
    // NoCaption. Without the second row an empty caption would look the same as the default one in
    // a layout.
    std::vector<CStreamProperty> rows;
    rows.push_back(TextProperty<Gauge>(
                       "Caption", [](const Gauge& g) { return g.GetCaption(); },
                       [](Gauge& g, const std::string& v) { g.SetCaption(v); })
                       .WithDefault(CPropertyValue::OfText(std::string()))
                       .StoredWhen([](const QObject& o) {
                           const auto& g = static_cast<const Gauge&>(o);
                           return !g.GetCaption().empty() && g.GetCaption() != g.DefaultCaption();
                       }));
    rows.push_back(Flag("NoCaption", [](const Gauge& g) { return g.GetCaption().empty(); },
                        [](Gauge& g, bool v) {
                            // A false value changes nothing: it cannot bring back a caption, and
                            // it must not clear one that was already read.
                            if (v)
                                g.SetCaption(std::string());
                        })
                       .WithDefault(CPropertyValue::Of(0)));
    return rows;
}

const CStreamClass& GaugeBaseStreamClass()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference. Initialization of a local static is thread-safe.
    static const CStreamClass streamClass = MakeGaugeBaseStreamClass();
    return streamClass;
}

// The base kind adds no rows of its own and so hands out the shared table itself.
const CStreamClass& TTelemetryGauge::StreamClass() const
{
    return GaugeBaseStreamClass();
}

/*
 * Wraps the unit conversions so that an overflow gives a fixed placeholder text instead of an
 * exception. The three public functions differ only in the conversion they pass to ShowableText,
 * which runs it at once, so capturing the arguments by reference is enough.
 */
#include "telemetry/gauges/gauge_value_text.h"

#include "channels/units/display_units.h"
#include "platform/conversion_errors.h"

namespace {

template <class Convert>
std::string ShowableText(Convert&& convert)
{
    // Only the overflow is turned into text; other exceptions from a conversion still reach the
    // caller.
    try {
        return convert();
    } catch (const EIntOverflow&) {
        return kUnshowableValueText;
    }
}

} // namespace

std::string GaugeRaw16Text(const DisplayUnits& units, std::int16_t raw, bool withAbbreviation)
{
    return ShowableText([&] { return units.Raw16ToText(raw, withAbbreviation); });
}

std::string GaugeRaw32Text(const DisplayUnits& units, std::int32_t raw, bool withAbbreviation)
{
    return ShowableText([&] { return units.Raw32ToText(raw, withAbbreviation); });
}

std::string GaugeTimeText(const DisplayUnits& units, std::int32_t raw, bool withAbbreviation,
                          std::int32_t timeFormat)
{
    return ShowableText([&] { return units.TimeToText(raw, withAbbreviation, timeFormat); });
}

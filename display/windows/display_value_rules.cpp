/*
 * Works out how a channel's value may be shown: which formats and units an editor can offer, and
 * how unit, decimal places and resolution convert into one another. The two list fillers store
 * table indexes and unit ids as item data, so a choice is identified by its data rather than its
 * row. The two conversions share one exponent lookup, which lets them undo each other for the same
 * unit. Nothing here keeps state between calls.
 */
#include "display/windows/display_value_rules.h"

#include "channels/dictionary/channel_list_entry.h"
#include "channels/units/display_units.h"
#include "display/display_formats.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"

#include <QComboBox>

#include <list>

namespace {

constexpr std::int16_t kSeconds = 2;
constexpr std::int16_t kMinutes = 3;

// A lookup that throws counts as exponent 0, so the unit is then treated like the base unit.
std::int16_t UnitsExponent(std::int32_t dataType, std::int16_t units)
{
    try {
        return DisplayUnits::FindUnitsInfo(dataType, units).Exponent;
    } catch (const Exception&) {
        return 0;
    }
}

} // namespace

void FillDisplayFormatList(QComboBox& combo, const CHANNEL_LIST_ENTRY& channel)
{
    combo.clear();
    for (std::size_t i = 0; i < DISPLAY_FORMATS.size(); ++i)
        if (IsDisplayFormatOffered(i, channel.DataType, channel.DecimalExponent))
            combo.addItem(QString::fromLatin1(DISPLAY_FORMATS[i].Text), QVariant(static_cast<int>(i)));
}

void FillDisplayUnitsList(QComboBox& combo, std::int32_t dataType, std::int16_t units)
{
    combo.clear();
    std::list<std::int16_t> ids;
    try {
        DisplayUnits::GetUnitsInfoList(dataType, ids);
    } catch (const Exception&) {
        ids.clear();
    }
    for (const std::int16_t id : ids) {
        // Each unit has its own try, so one that throws is left out and the rest stay listed.
        try {
            combo.addItem(AnsiToUnicode(DisplayUnits(dataType, id, 0, -1).GetUnitsDescription()),
                          QVariant(static_cast<int>(id)));
        } catch (const Exception&) {
        }
    }
    SelectComboObjectOrFirst(combo, units);
}

std::int16_t DisplayResolution(std::int32_t dataType, std::int16_t units, std::int32_t decimals)
{
    // With exponent 3 and 1 decimal place this gives -3 - 1 = -4, and DisplayDecimals turns it
    // back with -3 + 4 = 1.
    return static_cast<std::int16_t>(-UnitsExponent(dataType, units) - decimals);
}

std::int32_t DisplayDecimals(std::int32_t dataType, std::int16_t units, std::int16_t resolution)
{
    return -UnitsExponent(dataType, units) - resolution;
}

DisplayFormatRule FormatRuleOf(std::int32_t format, bool hmmsFromMinutes)
{
    switch (format) {
    case DISPLAY_FORMAT_DECIMAL:
    case DISPLAY_FORMAT_DP_REMOVAL:
    case DISPLAY_FORMAT_OMIT_MSD:
        return {true, -1, -1};
    case DISPLAY_FORMAT_M_SS_H:
        return {false, kSeconds, 1};
    case DISPLAY_FORMAT_SS_HH:
        return {false, kSeconds, 2};
    case DISPLAY_FORMAT_MM_SS:
        return {false, kSeconds, 0};
    case DISPLAY_FORMAT_HH_MM:
        return {false, kMinutes, 0};
    case DISPLAY_FORMAT_H_MM_S:
        return {false, hmmsFromMinutes ? kMinutes : kSeconds, 0};
    default:
        return {false, -1, 0};
    }
}

std::int16_t DefaultDisplayFormat(const CHANNEL_LIST_ENTRY& channel)
{
    // An exponent of -2 or lower means hundredths or finer; -1 stays with decimals.
    const bool hundredths = channel.DataType == kTimeDataType && channel.Units == kSeconds
        && channel.DecimalExponent <= -2;
    return hundredths && channel.Id != 6024 && channel.Id != 7415 ? DISPLAY_FORMAT_SS_HH : DISPLAY_FORMAT_DECIMAL;
}

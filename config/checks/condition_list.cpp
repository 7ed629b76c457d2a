/*
 * Converts condition lists between their stored flat array and rows, and words them as text.
 * Comparisons within a row are joined by "and", and NewRow set to 1 starts a new row, joined by
 * "or". Reading and formatting both leave out entries without a positive channel. The text
 * functions take channel names and units from the filer's channel list.
 */
#include "config/checks/condition_list.h"

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_exceptions.h"
#include "channels/dictionary/channel_list_filer.h"
#include "device/device_config.h"

#include <algorithm>

namespace {

// FindCompareType uses the operator code as the index, so the order of the entries must follow the
// code values.
constexpr CompareTypeInfo kCompareTypes[kCompareTypeCount] = {
    {COMPARE_LESS, "Less than", "<", true, true},
    {COMPARE_GREATER, "Greater than", ">", true, true},
    {COMPARE_LESS_EQUAL, "Less than or equal to", "<=", true, true},
    {COMPARE_GREATER_EQUAL, "Greater than or equal to", ">=", true, true},
    {COMPARE_TRUE, "True", "True", false, true},
    {COMPARE_FALSE, "False", "False", false, true},
    {COMPARE_EQUAL, "Equal to", "=", true, true},
    {COMPARE_BIT_AND, "Bit And", "Bit And", true, true},
    {COMPARE_UPDATED, "Updated", "Updated", false, false},
    {COMPARE_CHANGED_BY, "Changed By", "Changed By", true, false},
};

const char* const kChannelNotFound = "Channel Not Found";

} // namespace

const CompareTypeInfo* FindCompareType(int code)
{
    if (code < 0 || code >= kCompareTypeCount)
        return nullptr;
    return &kCompareTypes[code];
}

COMPARISON NewComparison()
{
    COMPARISON comparison;
    comparison.Operator = COMPARE_GREATER_EQUAL;
    return comparison;
}

const DisplayUnits& ConditionTimeUnits()
{
    static const DisplayUnits units(2, 2, -2, -1);
    return units;
}

// An entry without a channel is skipped and does not end the scan. The first one kept opens a row
// whatever its NewRow says. Channels 5, 0, 7, 9 with NewRow 0, 0, 1, 0 give the rows {5} and {7,
// 9}.
ConditionRows ReadConditionRows(const COMPARISON* entries, int capacity)
{
    ConditionRows rows;
    for (int i = 0; i < capacity; ++i) {
        const COMPARISON& entry = entries[i];
        if (entry.Channel <= 0)
            continue;
        if (rows.empty() || entry.NewRow == 1)
            rows.emplace_back();
        rows.back().push_back(entry);
    }
    return rows;
}

int WriteConditionRows(const ConditionRows& rows, COMPARISON* entries, int capacity)
{
    // Clearing everything first leaves the entries past the written ones at their defaults. The
    // max keeps a negative capacity from producing a reversed range.
    std::fill(entries, entries + std::max(capacity, 0), COMPARISON{});
    // The count is stored as an int16 behind the records, so no more than 32767 are written.
    // Comparisons beyond the limit are dropped, and the return value tells how many went in.
    const int limit = std::min(capacity, 32767);
    int written = 0;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size() && written < limit; ++i) {
            COMPARISON entry = row[i];
            // NewRow is derived from the position in the row, so rows of two and one comparisons
            // store 0 for the second entry and 1 for the third. The very first entry keeps the
            // value it came with.
            if (written > 0)
                entry.NewRow = i == 0 ? 1 : 0;
            entries[written++] = entry;
        }
    }
    return written;
}

std::string FormatComparisonText(const CChannelListFiler& filer, const COMPARISON& comparison, bool modifier)
{
    if (comparison.Channel <= 0)
        return {};
    const ChannelList& channels = *filer.GetChannelList();
    const CompareTypeInfo* type = FindCompareType(comparison.Operator);
    std::string text;
    if (comparison.Invert != 0)
        text += "not (";
    text += channels.GetChannelName(comparison.Channel, kChannelNotFound, "");
    text += ' ';
    text += type ? type->RowText : "";
    const bool listed = channels.HasChannel(comparison.Channel);
    // An unknown operator shows no operator text but still shows its operand, so the stored value
    // stays visible.
    if (!type || type->HasOperand) {
        text += ' ';
        // A second channel takes precedence over the fixed value. The value is scaled to the
        // channel's units only when the channel is listed, otherwise the raw number is shown.
        if (comparison.Channel2 >= 1)
            text += channels.GetChannelName(comparison.Channel2, kChannelNotFound, "");
        else if (listed)
            text += channels.GetDisplayUnits(comparison.Channel).Raw16ToText(comparison.Value, true);
        else
            text += std::to_string(comparison.Value);
    }
    // Remembers an open parenthesis, so that delay and modifier share one pair: the modifier then
    // continues with a comma, and a single closing one follows.
    bool bracket = false;
    if (comparison.Delay != 0) {
        const DisplayUnits& time = ConditionTimeUnits();
        text += " (for " + time.Raw16ToText(comparison.Delay, false) + " " + time.GetAbbreviation();
        bracket = true;
    }
    if (modifier && comparison.ModifyBy != 0) {
        text += bracket ? ", " : " (";
        text += "modify by ";
        if (listed) {
            // Works on a copy because MakeRelative changes the units, and the amount is a change
            // of the value, not a value itself.
            DisplayUnits units = channels.GetDisplayUnits(comparison.Channel);
            units.MakeRelative();
            text += units.Raw16ToText(comparison.ModifyBy, true);
        } else {
            text += std::to_string(comparison.ModifyBy);
        }
        if (comparison.ModifyCount != 0)
            text += ", modify count " + std::to_string(comparison.ModifyCount);
        bracket = true;
    }
    if (bracket)
        text += ")";
    // Closes the "not (" from the start, after the delay and modifier, so the negation encloses
    // them too.
    if (comparison.Invert != 0)
        text += ")";
    return text;
}

// The joining word comes from the later entry's NewRow: A, then B with 0, then C with 1 reads "A
// and B or C".
std::string FormatConditionsText(const CChannelListFiler& filer, const COMPARISON* comparisons, int count,
                                 bool modifier)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        const std::string entry = FormatComparisonText(filer, comparisons[i], modifier);
        if (entry.empty())
            continue;
        // Only between two texts: an empty entry brings no dangling "and".
        if (i > 0 && !text.empty()) {
            if (comparisons[i].NewRow == 0)
                text += " and ";
            else if (comparisons[i].NewRow == 1)
                text += " or ";
        }
        text += entry;
    }
    return text;
}

std::string FormatConditionsText(const CDeviceConfig& config, const COMPARISON* comparisons, int count,
                                 bool modifier)
{
    return FormatConditionsText(*config.GetChannelListFiler(), comparisons, count, modifier);
}

#include "display/display_mode_texts.h"

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/units/display_units.h"
#include "display/display_formats.h"
#include "platform/exception.h"

#include <algorithm>
#include <cctype>
#include <vector>

using namespace display_records;

namespace {

std::string Undefined(std::int16_t channel) { return "Undefined - " + std::to_string(channel); }

// The bracketed abbreviation of a unit of the channel; empty for a unit its
// data type does not know.
std::string Abbreviation(const CHANNEL_LIST_ENTRY& channel, std::int16_t units)
{
    try {
        return DisplayUnits(channel.DataType, units, channel.DecimalExponent, -1).GetBracketedAbbreviation(false);
    } catch (const Exception&) {
        return std::string();
    }
}

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    return text;
}

struct LineItem {
    int Index;
    std::string Label;
    CDisplayBytes Item;
    std::string Sample(const char* pattern) const
    {
        return MaxValueText(pattern, Item.Int16(kItemFormat), Item.Int16(kItemDecimals), false);
    }
};

} // namespace

std::string CDisplayModeTexts::ItemText(CDisplayBytes item) const
{
    const std::int16_t id = item.Int16(kItemChannel);
    if (id <= 0)
        return std::string();
    CHANNEL_LIST_ENTRY channel {};
    if (!m_channels.TryGetChannel(id, channel))
        return Undefined(id);
    const std::string name = FixedFieldText(channel.Name, CHANNEL_LIST_ENTRY::kNameSize);
    const std::int16_t format = item.Int16(kItemFormat);
    if (channel.DataType == kTimeDataType && format >= DISPLAY_FORMAT_M_SS_H && format <= DISPLAY_FORMAT_H_MM_S)
        return name + " (" + DISPLAY_FORMATS[static_cast<std::size_t>(format)].Text + ")";
    return name + " " + Abbreviation(channel, item.Int16(kItemUnits));
}

std::string CDisplayModeTexts::NumericPreview(CDisplayBytes item, int position)
{
    if (item.Int16(kItemChannel) <= 0)
        return std::string();
    return "<" + MaxValueText(NumericDigitPattern(position), item.Int16(kItemFormat), item.Int16(kItemDecimals), true) +
           ">";
}

bool CDisplayModeTexts::BarGraphTexts(CDisplayBytes bar, std::string& name, std::string& range) const
{
    const std::int16_t id = bar.Int16(kBarChannel);
    if (id <= 0) {
        name.clear();
        range.clear();
        return true;
    }
    CHANNEL_LIST_ENTRY channel {};
    if (!m_channels.TryGetChannel(id, channel))
        return false;
    name = FixedFieldText(channel.Name, CHANNEL_LIST_ENTRY::kNameSize);
    std::int16_t largest = bar.Int16(kTickValues);
    for (int i = 1; i < kTickCount; ++i)
        largest = std::max(largest, bar.Int16(kTickValues + 2 * static_cast<std::size_t>(i)));
    auto text = [&channel](std::int16_t raw) {
        try {
            return DisplayUnits(channel.DataType, channel.Units, channel.DecimalExponent, -1).Raw16ToText(raw, false);
        } catch (const Exception&) {
            return std::to_string(raw);
        }
    };
    std::string shift = "No shift";
    if (bar.Int16(kShiftMode) == 1)
        shift = "Shift " + text(bar.Int16(kShiftValue));
    else if (bar.Int16(kShiftMode) == 2)
        shift = "Shift channel";
    range = text(bar.Int16(kTickValues)) + " to " + text(largest) + ", " + shift;
    return true;
}

std::string CDisplayModeTexts::GainLossText(CDisplayBytes gainLoss) const
{
    const std::int16_t id = gainLoss.Int16(0);
    if (id <= 0)
        return std::string();
    CHANNEL_LIST_ENTRY channel {};
    if (!m_channels.TryGetChannel(id, channel))
        return Undefined(id);
    return FixedFieldText(channel.Name, CHANNEL_LIST_ENTRY::kNameSize) + " " + Abbreviation(channel, gainLoss.Int16(6));
}

std::string CDisplayModeTexts::LinePreview(CDisplayBytes line)
{
    std::vector<LineItem> used;
    for (int i = 0; i < kAlphaItemCount; ++i) {
        const CDisplayBytes item = line.Part(kAlphaItemSize * static_cast<std::size_t>(i), kAlphaItemSize);
        if (item.Int16(kItemChannel) <= 0)
            continue;
        char label[kLabelSize + 1] = {};
        item.CopyOut(kAlphaLabel, reinterpret_cast<std::uint8_t*>(label), kLabelSize);
        used.push_back({i, Upper(label), item});
    }
    std::string text;
    switch (used.size()) {
    case 0:
        return std::string();
    case 1:
        text = used[0].Label;
        if (text.size() < 8)
            text.append(8 - text.size(), '_');
        text += used[0].Sample("99999");
        break;
    case 2:
        if (used[0].Index == 0 && used[1].Index == 1)
            text = used[0].Label.substr(0, 2) + used[0].Sample("9999") + " " + used[1].Label.substr(0, 2) +
                   used[1].Sample("9999");
        else
            text = used[0].Sample("9999") + " " + used[1].Sample("9999") + "    ";
        break;
    default: {
        const std::string middle = used[1].Sample("999");
        text = used[0].Sample("9999") + (middle.size() < 5 ? " " : "") + middle + " " + used[2].Sample("9999");
        break;
    }
    }
    std::replace(text.begin(), text.end(), ' ', '_');
    return "<" + text + ">";
}

std::string CDisplayModeTexts::BottomLabel(int usedLines, int usedOverrides)
{
    std::string parts;
    if (usedLines > 0)
        parts = std::to_string(usedLines) + "/" + std::to_string(kAlphaLineCount) + " used";
    if (usedOverrides > 0)
        parts += (parts.empty() ? "" : ", ") + std::to_string(usedOverrides) + "/" +
                 std::to_string(kOverrideLineCount) + " overrides used";
    return "&Bottom: " + (parts.empty() ? std::string() : "(" + parts + ")");
}

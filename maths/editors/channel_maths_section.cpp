/*
 * Turns channel maths entries into readable formulas and locates their section within a logger
 * image. A table indexed by operation code supplies the pattern, and its places are filled with
 * quoted channel names or plain numbers. One in-use test decides both the last entry's number and
 * whether an entry has any text. The section is handed out as raw bytes, after a size check on the
 * document's own image.
 */
#include "maths/editors/channel_maths_section.h"

#include "channels/dictionary/channel_list.h"
#include "config/document/device_config_t.h"
#include "device/device_config.h"
#include "device/kvr/dev_wft.h"
#include "platform/ansi_text.h"

#include <array>

namespace {

struct Operation {
    const char* Name;
    const char* Formula;
};

// The stored operation code is the index here, so moving or inserting a row would relabel existing
// entries. Code 4 with a channel named Speed and the value 10 reads "Speed" / 10.
constexpr std::array<Operation, channel_maths::kOperations> kOperationTable {{
    {"none", "%s"},
    {"add", "%s + %s"},
    {"subtract", "%s - %s"},
    {"multiply", "%s * %s"},
    {"divide", "%s / %s"},
    {"integrate seconds", "integrate_sec(%s)"},
    {"integrate minutes", "integrate_min(%s)"},
    {"integrate hours", "integrate_hr(%s)"},
    {"differentiate seconds", "diff_sec(%s)"},
    {"differentiate minutes", "diff_min(%s)"},
    {"differentiate hours", "diff_hr(%s)"},
    {"absolute", "abs(%s)"},
    {"min", "min(%s, %s)"},
    {"max", "max(%s, %s)"},
    {"toggle", "Toggle %s (0...%s)"},
    {"filter", "Filter(%s) const = %s"},
}};

QString InputText(const CDeviceConfig* config, const CHANX& channel, std::int16_t value)
{
    // An ID of zero or below means no channel, so the entry's own number stands in, without
    // quotes.
    if (channel.ID <= 0)
        return QString::number(value);
    const ChannelList* list = config != nullptr ? config->GetChannelList() : nullptr;
    const std::string name =
        list != nullptr ? list->GetChannelName(channel.ID, "Channel Not Found", std::string()) : "Channel Not Found";
    return QLatin1Char('"') + AnsiToUnicode(name) + QLatin1Char('"');
}

// Fills the "%s" places in order; a name holding "%s" stays as it is.
QString Fill(const char* formula, const QString& first, const QString& second)
{
    const QString pattern = QString::fromLatin1(formula);
    QString text;
    int filled = 0;
    for (int at = 0; at < pattern.size(); ++at) {
        if (pattern.at(at) == QLatin1Char('%') && at + 1 < pattern.size() && pattern.at(at + 1) == QLatin1Char('s')) {
            // The first place takes the first input and later ones the second; a pattern with one
            // place, such as abs(%s), drops the second.
            text += filled++ == 0 ? first : second;
            ++at;
        } else {
            text += pattern.at(at);
        }
    }
    return text;
}

} // namespace

QString channel_maths::OperationName(int code)
{
    return code >= 0 && code < kOperations ? QString::fromLatin1(kOperationTable[static_cast<std::size_t>(code)].Name)
                                           : QString();
}

bool IsChannelMathsEntryInUse(const CHANNEL_MATHS_ENTRY& entry)
{
    return entry.Output.ID > 0 || entry.ConditionResult.ID > 0;
}

std::int16_t LastChannelMathsEntryInUse(const CHANNEL_MATHS_SECTION& section)
{
    // Scanning from the end lets gaps count: with only entries 1 and 7 in use the result is 7.
    // Numbers start at 1, hence the index less one.
    for (int entry = channel_maths::kEntries; entry > 0; --entry)
        if (IsChannelMathsEntryInUse(section.Entries[entry - 1]))
            return static_cast<std::int16_t>(entry);
    return 0;
}

QString FormatChannelMathsText(const CDeviceConfig* config, const CHANNEL_MATHS_ENTRY& entry)
{
    if (!IsChannelMathsEntryInUse(entry))
        return QString();
    const QString first = InputText(config, entry.Input1, entry.Value1);
    const QString second = InputText(config, entry.Input2, entry.Value2);
    // The code is a raw 16-bit field, so it is range-checked before it indexes the table.
    if (entry.Operation < 0 || entry.Operation >= channel_maths::kOperations)
        return Fill("unknown(%s, %s)", first, second);
    return Fill(kOperationTable[static_cast<std::size_t>(entry.Operation)].Formula, first, second);
}

const std::uint8_t* ChannelMathsSectionOf(const CDeviceConfig* config)
{
    const std::uint8_t* section = nullptr;
    if (config == nullptr
        || config->GetImageSize() < static_cast<std::int32_t>(channel_maths::kOffset + channel_maths::kBytes))
        return nullptr;
    return CDeviceConfigT<Dev_WFT>::GetChannelMathsSettings(config->GetConstImage(), section) ? section : nullptr;
}

std::uint8_t* ChannelMathsSectionOf(const CDeviceConfig* config, std::span<std::uint8_t> image)
{
    std::uint8_t* section = nullptr;
    // This check measures the configuration's image, not the span, so the span must cover that
    // same image.
    if (ChannelMathsSectionOf(config) == nullptr)
        return nullptr;
    return CDeviceConfigT<Dev_WFT>::GetChannelMathsSettings(image, section) ? section : nullptr;
}

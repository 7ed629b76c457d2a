#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_exceptions.h"
#include "device/device_config.h"
#include "device/quarn_device.h"
#include "display/dbc_database.h"
#include "display/panel_studio_channels.h"
#include "display/rss_config.h"
#include "display/rss_table_view.h"
#include "platform/conversion_errors.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace {

const char* const kReceiver = "Vector__XXX";
const char* const kCycleTime = "GenMsgCycleTime";
const char* const kChannelAttribute = "Quarn_Channel";
const char* const kTypeAttribute = "Quarn_Type";
const char* const kUsageAttribute = "Quarn_Usage";

// Values of the usage enumeration.
enum Usage : std::int32_t { UsageCrc = 1, UsageAlarmMessage, UsageAlarmValue, UsageAlarmActive, UsageAlarmFlash };
// Of the type enumeration.
constexpr std::int32_t kTypeCompoundString = 1;

// Rotational speed: always shown in revolutions per second.
constexpr std::int32_t kRotationalSpeedType = 9;

DbcAttribute IntegerAttribute(const std::string& name, std::int32_t value)
{
    return {name, {DbcInteger, value, {}}};
}

DbcAttribute TextAttribute(const std::string& name, const std::string& text)
{
    return {name, {DbcString, 0, text}};
}

DbcAttributeDefinition Definition(DbcObjectKind object, const std::string& name, DbcValueType type,
                                  std::vector<std::string> values, std::int32_t defaultInteger,
                                  const std::string& defaultText)
{
    DbcAttributeDefinition definition;
    definition.Object = object;
    definition.Name = name;
    definition.Type = type;
    definition.Values = std::move(values);
    definition.DefaultInteger = defaultInteger;
    definition.DefaultText = defaultText;
    return definition;
}

DbcSignal FixedSignal(const std::string& name, std::uint8_t startBit, std::uint8_t length, double factor,
                      std::vector<DbcAttribute> attributes)
{
    DbcSignal signal;
    signal.Name = name;
    signal.StartBit = startBit;
    signal.Length = length;
    signal.Factor = factor;
    signal.Receivers = {kReceiver};
    signal.EditDetails().Attributes = std::move(attributes);
    return signal;
}

DbcMessage FixedMessage(std::uint32_t id, const std::string& name, std::uint8_t length, const std::string& node,
                        std::vector<DbcSignal> messageSignals)
{
    DbcMessage message;
    message.Id = id;
    message.Name = name;
    message.Length = length;
    message.Transmitter = node;
    message.Signals = std::move(messageSignals);
    return message;
}

// The display value of one raw step in the base units; 0 when it does not fit.
double StepFactor(const DisplayUnits& units)
{
    std::int16_t mantissa = 0;
    std::int16_t exponent = 0;
    try {
        units.Raw16ToDisplay(1, mantissa, exponent);
    } catch (const EIntOverflow&) {
        return 0;
    }
    double factor = mantissa;
    // Dividing by an exact power of ten keeps 0.1 as the nearest double.
    for (int e = 0; e < exponent; ++e)
        factor *= 10;
    double divisor = 1;
    for (int e = 0; e > exponent; --e)
        divisor *= 10;
    return factor / divisor;
}

std::string UnitText(const DisplayUnits& units)
{
    if (units.GetDataType() == kRotationalSpeedType)
        return "rps";
    if (units.GetAbbreviation() == "angle%")
        return "%";
    return units.GetAbbreviation();
}

// The signal of one channel entry; found or not, it takes its bits.
DbcSignal ChannelSignal(const ChannelList* list, std::int16_t channelId, bool wide, std::uint8_t startBit)
{
    const std::string name = list != nullptr ? list->GetChannelName(channelId, "Channel Not Found", "")
                                             : std::string("Channel Not Found");
    DbcSignal signal;
    signal.Name = MakeDbcIdentifier(name);
    signal.Receivers = {kReceiver};
    signal.EditDetails().Attributes = {TextAttribute(kChannelAttribute, name)};
    if (list == nullptr)
        return signal;
    CHANNEL_LIST_ENTRY entry {};
    try {
        list->TryGetChannel(channelId, entry);
        const DisplayUnits units = list->GetBaseDisplayUnits(channelId);
        signal.StartBit = startBit;
        signal.Length = wide ? 32 : 16;
        signal.Signed = true;
        signal.Factor = StepFactor(units);
        signal.Offset = units.GetOffset();
        signal.Minimum = entry.DisplayMin;
        signal.Maximum = entry.DisplayMax;
        signal.Unit = UnitText(units);
    } catch (const EChannelNotFound&) {
    }
    return signal;
}

// Attributes name signals, so a name repeated in one message gets "_2", "_3"...
void MakeSignalNamesUnique(DbcMessage& message)
{
    std::set<std::string> used;
    for (DbcSignal& signal : message.Signals) {
        std::string name = signal.Name;
        for (int n = 2; used.count(name) != 0; ++n)
            name = signal.Name.Str() + "_" + std::to_string(n);
        signal.Name = name;
        used.insert(name);
    }
}

} // namespace

void BuildCanDatabase(const CPanelStudioChannels& model, DbcDatabase& database)
{
    using namespace rss_config;
    CDeviceConfig& config = model.GetConfig();
    const ChannelList* list = config.GetChannelList();

    database.Version = "100";
    const IQuarnDevice* root = config.GetRootDevice();
    const std::string node = MakeDbcIdentifier(root != nullptr ? root->GetHardwareName() : std::string());
    database.Nodes.push_back({node, {}});

    database.AttributeDefinitions = {
        Definition(DbcNetwork, "Quarn_CRC", DbcInteger, {}, static_cast<std::int32_t>(model.GetCrc()), {}),
        Definition(DbcSignalObject, kTypeAttribute, DbcEnumeration, {"Number", "Compound_String"}, 0, "Number"),
        Definition(DbcSignalObject, kUsageAttribute, DbcEnumeration,
                   {"General", "CRC32", "Alarm_Message", "Alarm_Value", "Alarm_Active_State", "Alarm_Flash_State"}, 0,
                   "General"),
        Definition(DbcSignalObject, kChannelAttribute, DbcString, {}, 0, {}),
        Definition(DbcMessageObject, kCycleTime, DbcInteger, {}, 40, {}),
    };

    const std::uint32_t base = GetReservedCanIdFirst() | kExtendedMark;
    std::uint32_t next = base + 1;
    int counter = 0;
    const CRssTableView table(model.GetRssConfig());
    for (CRssTableView::Message header = table.First(); header.Index < kMaxMessages; header = table.Next(header)) {
        // A table that runs off its end gets no trailer, as one without an end.
        if (!header.HeaderFits)
            return;
        if (header.Rate == 0) {
            const auto alarm = [&](const char* name, Usage usage) {
                return FixedMessage(next++, name, 8, node,
                                    {FixedSignal(name, 7, 64, 0,
                                                 {IntegerAttribute(kTypeAttribute, kTypeCompoundString),
                                                  IntegerAttribute(kUsageAttribute, usage)})});
            };
            database.Messages.push_back(alarm("Alarm_Message", UsageAlarmMessage));
            database.Messages.push_back(alarm("Alarm_Value", UsageAlarmValue));
            database.Messages.push_back(
                FixedMessage(next++, "Alarm_Status", 2, node,
                             {FixedSignal("Alarm_Active", 7, 8, 0, {IntegerAttribute(kUsageAttribute, UsageAlarmActive)}),
                              FixedSignal("Alarm_Flash", 15, 8, 0, {IntegerAttribute(kUsageAttribute, UsageAlarmFlash)})}));
            database.Messages.push_back(
                FixedMessage(base, "CRC32", 4, node,
                             {FixedSignal("CRC32", 7, 32, 1, {IntegerAttribute(kUsageAttribute, UsageCrc)})}));
            return;
        }
        if (!header.EntriesFit)
            return;

        DbcMessage* message = nullptr;
        int bit = 7;
        for (int e = 0; e < header.EntryCount; ++e) {
            const CRssTableView::Entry entry = table.EntryOf(header, e);
            if (!IsChannelKind(entry.Kind))
                continue;
            if (message == nullptr) {
                DbcMessage created;
                created.Id = next++;
                created.Name = "Display_" + std::to_string(++counter);
                created.Transmitter = node;
                created.Attributes = {IntegerAttribute(kCycleTime, 1000 / header.Rate)};
                database.Messages.push_back(std::move(created));
                message = &database.Messages.back();
            }
            const bool wide = entry.Kind == kKindChannel32;
            message->Signals.push_back(
                ChannelSignal(list, static_cast<std::int16_t>(entry.ChannelId), wide, static_cast<std::uint8_t>(bit)));
            bit += wide ? 32 : 16;
            message->Length = static_cast<std::uint8_t>(message->Length + (wide ? 4 : 2));
        }
        if (message != nullptr)
            MakeSignalNamesUnique(*message);
    }
}

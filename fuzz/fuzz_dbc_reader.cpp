// A CAN database file as the comms setup imports it. Reading never throws;
// a refused file names its line and leaves nothing read, and each statement
// skipped names its line; a file that reads is written back by the DBC
// writer and reads again to the same messages
// and signals. All of it is then imported into an empty CAN template: what
// is imported fits the template, and the template's own database holds
// every signal imported.
#include "channels/dictionary/channel_list.h"
#include "channels/units/data_types.h"
#include "channels/units/display_units.h"
#include "comms/dbc_reader.h"
#include "commssetup/can_database_import.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <string>

namespace {

std::string Differences(const DbcDatabase& first, const DbcDatabase& second)
{
    if (first.Messages.size() != second.Messages.size())
        return std::to_string(first.Messages.size()) + " messages became " + std::to_string(second.Messages.size());
    for (std::size_t m = 0; m < first.Messages.size(); ++m) {
        const DbcMessage& a = first.Messages[m];
        const DbcMessage& b = second.Messages[m];
        if (a.Id != b.Id || a.Length != b.Length || a.Signals.size() != b.Signals.size())
            return "message " + std::to_string(a.Id);
        for (std::size_t s = 0; s < a.Signals.size(); ++s) {
            const DbcSignal& x = a.Signals[s];
            const DbcSignal& y = b.Signals[s];
            if (x.Name != y.Name || x.StartBit != y.StartBit || x.Length != y.Length || x.ByteOrder != y.ByteOrder
                || x.Signed != y.Signed)
                return "signal " + x.Name.Str() + " of message " + std::to_string(a.Id);
        }
    }
    return std::string();
}

// Spare user-defined channels of a few data types.
const ChannelList& SpareChannels()
{
    static const ChannelList list = [] {
        ChannelList channels;
        std::int16_t id = 1000;
        for (const std::int32_t type : {dtTemperature, dtPressure, dtRotationalSpeed, dtUnitless}) {
            for (int n = 0; n < 80; ++n, ++id) {
                CHANNEL_LIST_ENTRY entry;
                entry.Id = id;
                SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, "User " + std::to_string(id));
                entry.DataType = static_cast<std::int16_t>(type);
                entry.Units = DisplayUnits::GetBaseUnits(type).GetUnits();
                entry.DecimalExponent = -1;
                entry.UserDefined = 1;
                channels.AddChannel(entry);
            }
        }
        return channels;
    }();
    return list;
}

void Import(const DbcDatabase& database)
{
    CanDatabaseImportRequest request;
    request.Database = &database;
    for (std::size_t m = 0; m < database.Messages.size(); ++m)
        for (std::size_t s = 0; s < database.Messages[m].Signals.size(); ++s)
            request.Chosen.insert({m, s});
    request.ConfirmReplace = [](const std::string&, std::uint32_t) { return true; };
    ChannelList channels(SpareChannels());
    // A template of the first message's identifier kind, so that both kinds are imported.
    CAN_COMMS_SETUP setup;
    setup.SetExtended(!database.Messages.empty() && IsDbcExtended(database.Messages.front()));
    const CanDatabaseImportResult result = ImportCanDatabase(request, setup, channels);
    KVR_FUZZ_REQUIRE(result.SignalsImported <= CAN_COMMS_SETUP::kEntryCount);
    KVR_FUZZ_REQUIRE(result.MessagesImported <= (setup.IsCompound() ? CAN_COMMS_SETUP::kMessageCount : 1));
    KVR_FUZZ_REQUIRE(setup.CountEntriesWithChannel(false) == result.SignalsImported);
    DbcDatabase exported;
    BuildTemplateCanDatabase(setup, channels, exported);
    std::size_t written = 0;
    for (const DbcMessage& message : exported.Messages)
        written += message.Signals.size();
    KVR_FUZZ_REQUIRE(written == static_cast<std::size_t>(result.SignalsImported));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const DbcReading reading = ReadDbcText(kvrfuzz::Text(data, size));
    if (!reading.Parsed()) {
        KVR_FUZZ_REQUIRE(reading.Error.rfind("Line ", 0) == 0);
        KVR_FUZZ_REQUIRE(reading.Database.Messages.empty());
        return 0;
    }
    // Every statement skipped is told with its line.
    for (const std::string& warning : reading.Warnings)
        KVR_FUZZ_REQUIRE(warning.rfind("Line ", 0) == 0);
    std::string written;
    WriteDbcFile(written, &reading.Database);
    const DbcReading again = ReadDbcText(written);
    KVR_FUZZ_REQUIRE(again.Parsed());
    KVR_FUZZ_REQUIRE_NONE(Differences(reading.Database, again.Database));
    Import(reading.Database);
    return 0;
}

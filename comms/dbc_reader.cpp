#include "comms/dbc_reader.h"

#include "comms/dbc/dbc_encoding.h"
#include "comms/dbc/dbc_lexer.h"
#include "comms/dbc/dbc_parser.h"

#include <memory>
#include <utility>

// The reading in stages (comms/dbc/): the bytes made UTF-8, the text read as
// tokens, each statement by its keyword's reader into the model, and the
// model finished at the end of the file.

using dbc::DbcCancelled;
using dbc::DbcParser;

bool IsDbcKeyword(std::string_view word) { return dbc::IsKeyword(word); }

DbcReading ReadDbcText(std::string text, DbcReadProgress* progress)
{
    DbcReading reading;
    try {
        // The texts read point into the store: it takes the bytes before
        // anything views them, and goes with the database.
        auto store = std::make_shared<DbcTextStore>();
        store->File = std::move(text);
        dbc::DecodeDbcText(store->File, reading.Warnings);
        reading.Database.Store = store;
        DbcParser parser(*store, progress, reading);
        parser.Run();
        // Faults and nothing read: the file is refused for its first fault.
        if (reading.Database.Messages.empty() && !parser.FirstFault().empty()) {
            const std::string error = parser.FirstFault();
            reading = DbcReading();
            reading.Error = error;
        }
    } catch (const DbcCancelled&) {
        reading = DbcReading();
        reading.Cancelled = true;
    }
    if (progress != nullptr)
        progress->Done = progress->Total.load();
    return reading;
}

std::int32_t DbcCycleTime(const DbcMessage& message)
{
    for (const DbcAttribute& attribute : message.Attributes)
        if (attribute.Name == kDbcCycleTimeAttribute && attribute.Value.Type == DbcInteger)
            return attribute.Value.Integer;
    return 0;
}

const std::string* DbcFrameFormat(const DbcMessage& message)
{
    for (const DbcAttribute& attribute : message.Attributes)
        if (attribute.Name == kDbcFrameFormatAttribute)
            return &attribute.Value.Text;
    return nullptr;
}

bool IsDbcExtended(const DbcMessage& message)
{
    if ((message.Id & kDbcExtendedFlag) != 0 || DbcRawId(message) > 0x7FF)
        return true;
    const std::string* format = DbcFrameFormat(message);
    return format != nullptr && format->find("Extended") != std::string::npos;
}

bool IsDbcFd(const DbcMessage& message) { return message.Fd || message.Length > 8; }

std::string DbcShownText(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            static const char kHex[] = "0123456789ABCDEF";
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0xF];
        } else {
            shown += c;
        }
    }
    return shown;
}


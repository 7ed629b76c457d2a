/*
 * Turns a template's CAN setup into a DBC database in memory, with report lines for what DBC
 * cannot hold as it stands. BuildTemplateCanDatabase walks the messages and their entries;
 * EntrySignal converts an entry or gives the reason why not, and signal names are settled only
 * when all signals of the message are known. The last byte that the written entries read gives the
 * message length, which together with the identifier kind gives the frame format. Project text is
 * ANSI and becomes UTF-8 on the way in; DbcAsciiName reduces names further to ASCII.
 */
#include "commssetup/can_database_export.h"

#include "channels/dictionary/channel_list.h"
#include "channels/units/data_types.h"
#include "comms/dbc_reader.h"
#include "commssetup/can_database_import.h"
#include "commssetup/can_database_scaling.h"
#include "platform/ansi_text.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

namespace {

// The receiver that DBC files conventionally give when no particular node is named.
const char* const kReceiver = "Vector__XXX";

// Letters whose ASCII spelling is not what is left of them without their marks.
const std::map<char32_t, const char*>& Spellings()
{
    static const std::map<char32_t, const char*> spellings = {
        {U'\u00E4', "ae"}, {U'\u00F6', "oe"}, {U'\u00FC', "ue"}, {U'\u00C4', "Ae"}, {U'\u00D6', "Oe"},
        {U'\u00DC', "Ue"}, {U'\u00DF', "ss"}, {U'\u1E9E', "SS"}, {U'\u00E6', "ae"}, {U'\u00C6', "AE"},
        {U'\u0153', "oe"}, {U'\u0152', "OE"}, {U'\u00F8', "o"},  {U'\u00D8', "O"},  {U'\u0142', "l"},
        {U'\u0141', "L"},  {U'\u0111', "d"},  {U'\u0110', "D"},  {U'\u00F0', "d"},  {U'\u00D0', "D"},
        {U'\u00FE', "th"}, {U'\u00DE', "Th"}, {U'\u0131', "i"},
    };
    return spellings;
}

bool IsAsciiNameCharacter(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

std::string ToUtf8(const std::string& ansi) { return AnsiToUnicode(ansi).toStdString(); }

// Gives -1 for an empty mask, which EntrySignal has turned down before it asks.
int HighestBit(std::uint32_t mask)
{
    int bit = -1;
    for (int b = 0; b < 32; ++b)
        if ((mask >> b) & 1u)
            bit = b;
    return bit;
}

// The signal of one entry, but for its name: original is the channel's
// name. False, with the reason, when no DBC signal describes the entry.
bool EntrySignal(const DATA_INFO& entry, const ChannelList& channels, DbcSignal& signal, int& endByte,
                 std::string& original, std::string& reason)
{
    const int length = entry.GetLength();
    if ((length != 1 && length != 2 && length != 4) || entry.GetOffset() < 0 || entry.GetDivisor() == 0) {
        reason = "its field is not one of 1, 2 or 4 bytes with a divisor";
        return false;
    }
    // Bits above the field are cut off: a mask of 0xFFFFFFFF on a 1-byte field becomes 0xFF. Four
    // bytes need no cut, and a shift by 32 would be undefined.
    std::uint32_t mask = entry.GetMask();
    if (length < 4)
        mask &= (1u << (8 * length)) - 1;
    if (mask == 0) {
        reason = "its mask holds no bit of its field";
        return false;
    }
    const int low = MaskShift(mask);
    const int high = HighestBit(mask);
    const int bits = high - low + 1;
    // The unbroken run from the lowest to the highest bit, to compare with the mask. 0x0FF0 has
    // low 4, high 11 and 8 bits, and its run is 0x0FF0 again; 0x0F0F spans 12 bits, its run is
    // 0x0FFF, and the entry is refused. All 32 bits are a case apart because 1u << 32 is
    // undefined.
    const std::uint32_t run = (bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1) << low;
    if (mask != run) {
        reason = "its mask's bits are not side by side, which a DBC signal cannot describe";
        return false;
    }
    const int lastByte = entry.GetOffset() + length - 1;
    if (lastByte >= kDbcMaxLength) {
        reason = "it lies past the 64 bytes of a CAN FD frame";
        return false;
    }
    // Counts the whole field and not just the masked bits, since the message must be long enough
    // for all the bytes the entry reads.
    endByte = lastByte + 1;
    signal.Length = static_cast<std::uint8_t>(bits);
    // The field is big-endian, so its last byte holds mask bits 0 to 7. With offset 2, length 2
    // and mask 0x0FF0, the low bit 4 lies in byte 3 and the high bit 11 in byte 2. That crosses
    // bytes, so it is written big-endian, with its highest bit as the start: 8 * 2 + 3 = 19. Mask
    // 0x00F0 stays in byte 3, where little-endian describes it as well, starting at its lowest
    // bit: 8 * 3 + 4 = 28.
    const int lowByte = lastByte - low / 8;
    const int highByte = lastByte - high / 8;
    if (lowByte == highByte) {
        signal.ByteOrder = 1;
        signal.StartBit = static_cast<std::uint16_t>(8 * lowByte + low % 8);
    } else {
        signal.ByteOrder = 0;
        signal.StartBit = static_cast<std::uint16_t>(8 * highByte + high % 8);
    }
    signal.Signed = !entry.IsUnsigned() && entry.GetSignBit() > 0;

    CHANNEL_LIST_ENTRY channel;
    const bool known = channels.TryGetChannel(entry.GetReceivedChannel(), channel);
    std::optional<UNITS_INFO> units = known ? UnitsOf(channel.DataType, channel.Units) : std::nullopt;
    // An unknown channel, an unknown unit or a zero multiplier does not stop the export; a default
    // unit with multiplier 1 takes its place.
    if (!units || units->Multiplier == 0) {
        units = UNITS_INFO();
        units->Multiplier = 1;
    }
    const double k = StepsPerUnit(*units, known ? channel.DecimalExponent : 0);
    // A DBC raw value starts at the signal's lowest bit, while the entry's scaling counts the
    // masked bits where they stand, hence the factor 2^low. With multiplier 1, divisor 10, low 4
    // and k 10, ratio is 1.6 and Factor 0.16; an adder of 50 gives an Offset of 5 plus the unit's
    // own.
    const double ratio = double(entry.GetMultiplier()) / double(entry.GetDivisor()) * std::ldexp(1.0, low);
    signal.Factor = ratio / k;
    signal.Offset = entry.GetAdder() / k + units->Offset;
    if (known && channel.DisplayMin < channel.DisplayMax) {
        signal.Minimum = channel.DisplayMin;
        signal.Maximum = channel.DisplayMax;
    } else {
        // Without a usable display range, the range is what the bits can hold: 0 to 255 for 8
        // unsigned bits, -128 to 127 for signed ones. A negative factor swaps the ends, hence min
        // and max: factor -0.5 and offset 10 turn 0 to 255 into -117.5 to 10.
        const double least = signal.Signed ? -std::ldexp(1.0, bits - 1) : 0;
        const double most = signal.Signed ? std::ldexp(1.0, bits - 1) - 1 : std::ldexp(1.0, bits) - 1;
        signal.Minimum = std::min(least * signal.Factor, most * signal.Factor) + signal.Offset;
        signal.Maximum = std::max(least * signal.Factor, most * signal.Factor) + signal.Offset;
    }
    original = known ? ToUtf8(FixedFieldText(channel.Name, CHANNEL_LIST_ENTRY::kNameSize))
                     : "Channel_" + std::to_string(entry.GetReceivedChannel());
    signal.Unit = ToUtf8(units->Abbreviation);
    // A user-defined channel keeps a unit the dictionary does not know as its abbreviation.
    if (known && channel.UserDefined != 0 && (channel.DataType == dtUnitless || units->Abbreviation.empty()))
        signal.Unit = ToUtf8(FixedFieldText(channel.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize));
    signal.Receivers = {kReceiver};
    return true;
}

// The frame formats the export names, as the CAN tools spell them.
const std::vector<std::string> kFrameFormats = {"StandardCAN", "ExtendedCAN", "StandardCAN_FD", "ExtendedCAN_FD"};

// The name, or the name with "_2", "_3" ... after it, whichever is not taken yet.
std::string UniqueName(const std::string& name, std::set<std::string>& taken)
{
    std::string unique = name;
    for (int n = 2; taken.count(unique) != 0; ++n)
        unique = name + "_" + std::to_string(n);
    // Recorded here, so that callers need not add the name themselves.
    taken.insert(unique);
    return unique;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

} // namespace

// Spells a name as a DBC identifier: "Öl Druck" becomes "Oel_Druck" and "2nd Gear" becomes
// "_2nd_Gear". A name that comes back unchanged is already a DBC name, which is how
// BuildTemplateCanDatabase tests for one; an empty name never passes, as it comes back as
// "Unknown".
std::string DbcAsciiName(const std::string& utf8)
{
    std::string name;
    // Goes by whole code points, so a character outside the 16-bit range is not seen as two
    // halves.
    for (const char32_t c : QString::fromStdString(utf8).toUcs4()) {
        if (IsAsciiNameCharacter(c)) {
            name += static_cast<char>(c);
        } else if (c == U' ') {
            // Other ASCII characters fall through all the branches and vanish: "Oil-Temp" becomes
            // "OilTemp". So do signs beyond ASCII that are neither letter nor number, such as the
            // degree sign.
            name += '_';
        } else if (c >= 0x80 && QChar::isLetterOrNumber(c)) {
            const auto spelled = Spellings().find(c);
            if (spelled != Spellings().end()) {
                name += spelled->second;
                continue;
            }
            // What is left of it without its marks: é e, ² 2, ﬁ fi.
            std::string plain;
            for (const char32_t part : QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD).toUcs4())
                if (IsAsciiNameCharacter(part))
                    plain += static_cast<char>(part);
            // A letter with no ASCII part, such as a Greek one, still leaves an underscore to mark
            // its place.
            name += plain.empty() ? std::string("_") : plain;
        }
    }
    if (!name.empty() && name[0] >= '0' && name[0] <= '9')
        name.insert(name.begin(), '_');
    // A reader takes a keyword for the statement it starts, never as a name.
    if (IsDbcKeyword(name))
        name += '_';
    return name.empty() ? "Unknown" : name;
}

// Classic frames can have any length up to 8, but past that CAN FD knows only certain steps: 5
// stays 5, 9 becomes 12, 33 becomes 48 and 49 becomes 64. A negative end gives 0.
int ExportedMessageLength(int end)
{
    if (end <= 8)
        return std::max(end, 0);
    for (const int length : {12, 16, 20, 24, 32, 48})
        if (end <= length)
            return length;
    return kDbcMaxLength;
}

// Adds to the database's lists without emptying them first, so the caller should pass a fresh one.
// The report may be null.
void BuildTemplateCanDatabase(const CAN_COMMS_SETUP& setup, const ChannelList& channels, DbcDatabase& database,
                              std::vector<std::string>* report)
{
    const auto tell = [report](const std::string& line) {
        if (report != nullptr)
            report->push_back(line);
    };
    database.Version = "";
    const std::string templateName = setup.GetName().empty() ? std::string("Device") : ToUtf8(setup.GetName());
    const std::string node = DbcAsciiName(templateName);
    database.Nodes.push_back({node, node == templateName ? std::string() : templateName});
    if (node != templateName && !setup.GetName().empty())
        tell("The template's name " + Quoted(templateName) + " is written as the node " + node
             + ", the name in the node's comment.");
    database.AttributeDefinitions.push_back(
        {DbcMessageObject, kDbcFrameFormatAttribute, DbcEnumeration, 0, 0, kFrameFormats, 0, kFrameFormats[0]});
    const int messages = setup.IsCompound() ? CAN_COMMS_SETUP::kMessageCount : 1;
    std::set<std::string> messageNames;
    for (int m = 0; m < messages; ++m) {
        if (setup.IsCompound() && !setup.GetMessageId(m).IsDefined())
            continue;
        // A compound setup divides the entry table into equal blocks, one a message, so message m
        // starts at m * kEntriesPerMessage. Any other setup is a single message that uses the
        // whole table.
        const int first = setup.IsCompound() ? m * CAN_COMMS_SETUP::kEntriesPerMessage : 0;
        const int room = setup.IsCompound() ? CAN_COMMS_SETUP::kEntriesPerMessage : CAN_COMMS_SETUP::kEntryCount;
        DbcMessage message;
        const std::uint32_t id = TemplateMessageCanId(setup, m);
        // DBC marks an extended identifier by a flag bit within the number. The name below uses
        // the identifier without it, so 0x1A0 ends in "_1A0".
        message.Id = setup.IsExtended() ? (id | kDbcExtendedFlag) : id;
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "_%X", id);
        message.Name = UniqueName(node + suffix, messageNames);
        message.Transmitter = node;
        int end = 0;
        std::vector<std::string> originals;
        for (int i = 0; i < room; ++i) {
            const DATA_INFO entry = setup.GetEntry(first + i);
            if (!entry.HasChannel(false))
                continue;
            DbcSignal signal;
            int endByte = 0;
            std::string original;
            std::string reason;
            // Only this entry is left out; the rest of the message is still written.
            if (!EntrySignal(entry, channels, signal, endByte, original, reason)) {
                tell(message.Name.Str() + ": the entry of channel " + std::to_string(entry.GetReceivedChannel())
                     + " is not written: " + reason);
                continue;
            }
            end = std::max(end, endByte);
            // Signals and originals grow together, so that index n means the same entry in both
            // loops below.
            message.Signals.push_back(std::move(signal));
            originals.push_back(std::move(original));
        }
        // A channel's own name that is a DBC name is its signal's; one
        // spelled in ASCII letters takes a suffix rather than a real name.
        std::set<std::string> names;
        for (std::size_t n = 0; n < originals.size(); ++n)
            if (DbcAsciiName(originals[n]) == originals[n] && names.insert(originals[n]).second)
                message.Signals[n].Name = originals[n];
        // The second pass names what the first left empty. With channels "Öl" and "Oel" in this
        // order, "Oel" has already got its own name and "Öl" becomes "Oel_2"; in a single pass
        // "Öl" would have taken "Oel" first. A second channel of the same name also ends up here.
        for (std::size_t n = 0; n < originals.size(); ++n) {
            DbcSignal& signal = message.Signals[n];
            if (!signal.Name.empty())
                continue;
            const std::string& original = originals[n];
            const std::string spelled = DbcAsciiName(original);
            signal.Name = UniqueName(spelled, names);
            signal.EditDetails().Comment = original;
            tell(message.Name.Str() + "." + signal.Name.Str() + ": the channel's name " + Quoted(original)
                 + (spelled == original ? " is another signal's of the message" : " is not a DBC name")
                 + "; it is in the signal's comment.");
        }
        if (message.Signals.empty())
            continue;
        // Fits 8 bits, since EntrySignal refuses fields past the longest frame. An end of 10 gives
        // 12 and makes the message CAN FD; up to 8 the length is end itself.
        message.Length = static_cast<std::uint8_t>(ExportedMessageLength(end));
        const bool fd = message.Length > 8;
        const std::string bytes = std::to_string(end) + (end == 1 ? " byte" : " bytes");
        tell(message.Name.Str() + ": written as "
             + (fd ? "a CAN FD frame of " + std::to_string(message.Length) + " bytes, the shortest that holds the "
                         + bytes + " its channels are read from"
                   : "a classic frame of " + bytes + ", the bytes its channels are read from")
             + "; a template keeps no message length.");
        // An index into kFrameFormats, whose order must match: extended adds 1 and CAN FD adds 2,
        // so an extended CAN FD message gets 3, "ExtendedCAN_FD".
        const int format = (setup.IsExtended() ? 1 : 0) + (fd ? 2 : 0);
        // An enumeration's value is written as its number in the list.
        message.Attributes.push_back({kDbcFrameFormatAttribute, {DbcInteger, format, std::string()}});
        database.Messages.push_back(std::move(message));
    }
    // These general notes would mean nothing for an export without messages.
    if (!database.Messages.empty()) {
        tell("A template keeps no message lengths or frame kinds: each message is written with the bytes its "
             "channels are read from, as a classic frame of up to 8 bytes, or past 8 as the CAN FD frame of the "
             "shortest length that holds them.");
        tell("A template keeps no message names, node names, comments or value tables (VAL_): each message is "
             "named after the template and its identifier, and sent by a node of the template's name.");
        tell("A channel keeps its unit in at most 7 characters when the dictionary does not know it, and its "
             "range in whole units.");
    }
}

/*
 * Turns the chosen signals of a CAN database into entries of a CAN template and gives each a
 * channel of the dictionary. Run groups the choice by message, readies an empty template, then
 * takes each message through Place (which slot), Layouts (which bits) and Fill (channels, entries,
 * names). LayoutCanSignal and RatioForScale do the arithmetic that turns a signal's bits and scale
 * into an entry's fields. The template, the channel list and the pool of free channels are changed
 * as the import goes, so an earlier message decides what a later one finds left. What is not
 * imported ends in LeftOut with its reason.
 */
#include "commssetup/can_database_import.h"

#include "channels/dictionary/channel_list.h"
#include "channels/units/data_types.h"
#include "comms/dbc_reader.h"
#include "commssetup/can_database_scaling.h"
#include "commssetup/can_signal_fit.h"
#include "platform/ansi_text.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

namespace {

using Setup = CAN_COMMS_SETUP;

constexpr int kMaxNameLength = static_cast<int>(CHANNEL_LIST_ENTRY::kNameSize) - 1;
constexpr int kMaxAbbreviationLength = static_cast<int>(CHANNEL_LIST_ENTRY::kAbbreviationSize) - 1;
constexpr std::uint16_t kStandardMask = 0x7FF;
constexpr std::uint16_t kExtendedMask = 0xFFFF;
// Bits 16 to 28 of a 29-bit identifier. A slot of a compound template stores the low 16 bits, so
// these come from the base address that all its messages share.
constexpr std::uint32_t kHighPart = 0x1FFF0000u;

using SignalBits = std::bitset<8 * kDbcMaxLength>;

std::string Text(long long value) { return std::to_string(value); }

// Bit numbers in the DBC's own counting: byte n holds bits 8n to 8n + 7,
// bit 0 the least significant. A big-endian signal counts down from its
// start bit through the byte, then on to the next byte's bit 7.
bool SignalBitSet(const DbcSignal& signal, int messageLength, SignalBits& bits, int& lowest)
{
    int bit = signal.StartBit;
    for (int n = 0; n < signal.Length; ++n) {
        // The test comes before set(), which throws on an index past the bitset. On false, bits
        // and lowest are left half filled.
        if (bit < 0 || bit >= 8 * messageLength)
            return false;
        bits.set(static_cast<std::size_t>(bit));
        lowest = bit;
        if (n + 1 == signal.Length)
            break;
        // A big-endian signal from bit 7 with 16 bits runs 7 to 0, steps from 0 to 15, then runs
        // down to 8, which is its lowest bit.
        if (signal.ByteOrder == 1)
            ++bit;
        else
            bit = bit % 8 == 0 ? bit + 15 : bit - 1;
    }
    // Counting up leaves lowest at the signal's top bit, so it is set back to the start bit.
    if (signal.ByteOrder == 1)
        lowest = signal.StartBit;
    return true;
}

std::string ToAnsi(const std::string& utf8) { return UnicodeToAnsi(QString::fromStdString(utf8)); }
std::string ToUtf8(const std::string& ansi) { return AnsiToUnicode(ansi).toStdString(); }

// Cuts by bytes, so it is given the 8-bit dictionary texts; UTF-8 could be split inside a
// character.
std::string CutName(const std::string& text, int length) { return text.substr(0, static_cast<std::size_t>(length)); }

// Tries the wanted name cut to the field, then the same with " 2", " 3" and so on until one is not
// in use. The suffix's length is taken off before the cut, so a long name keeps its number: " 10"
// costs it three more bytes.
std::string UniqueChannelName(const ChannelList& channels, const std::string& wanted, std::int16_t id)
{
    const std::string base = CutName(wanted, kMaxNameLength);
    if (!channels.IsChannelNameUsed(base, id))
        return base;
    for (int n = 2;; ++n) {
        const std::string suffix = " " + std::to_string(n);
        const std::string name = CutName(wanted, kMaxNameLength - static_cast<int>(suffix.size())) + suffix;
        if (!channels.IsChannelNameUsed(name, id))
            return name;
    }
}

// A signal's entry before its channel and scaling are known.
struct Laid {
    DATA_INFO Entry;
    // Points into the request's database, which therefore has to stay unchanged while the import
    // runs.
    const DbcSignal* Signal = nullptr;
};

// The chosen signals of one message.
struct Picked {
    // A half-open range of the request's Chosen list; begin() and end() let loops and algorithms
    // walk it without a copy.
    std::vector<CanDatabaseSignalRef>::const_iterator First;
    std::vector<CanDatabaseSignalRef>::const_iterator Last;
    std::vector<CanDatabaseSignalRef>::const_iterator begin() const { return First; }
    std::vector<CanDatabaseSignalRef>::const_iterator end() const { return Last; }
};

// Where an imported message goes.
struct Placement {
    int Slot = 0;
    // The slot holds a message whose entries Fill clears and whose channels it may use again.
    bool Replaces = false;
};

// Carries out one import. Run moves the result out at its end, so an object serves a single call.
class CImport {
public:
    CImport(const CanDatabaseImportRequest& request, Setup& setup, ChannelList& channels)
        : m_request(request), m_db(*request.Database), m_setup(setup), m_channels(channels)
    {
    }

    CanDatabaseImportResult Run()
    {
        // The chosen signals of each message, in the database's order: runs
        // of the choice, which is in that order.
        std::vector<std::pair<std::size_t, Picked>> chosen;
        for (auto at = m_request.Chosen.begin(); at != m_request.Chosen.end(); ++at) {
            if (at->Message >= m_db.Messages.size())
                break;
            // Choices in messages 0, 0 and 3 give two runs: the first two refs for message 0 and
            // the last for message 3. A message whose refs were not adjacent would get two runs
            // and be placed twice.
            if (chosen.empty() || chosen.back().first != at->Message)
                chosen.emplace_back(at->Message, Picked {at, at});
            chosen.back().second.Last = at + 1;
        }

        // Entries already in the template would lose their meaning under another format, so the
        // whole import is refused. A template without channels passes here whatever its format.
        const bool hasChannels = m_setup.CountEntriesWithChannel(false) > 0;
        if (hasChannels && m_setup.GetFormat() != Setup::kFixedBinary) {
            for (const auto& [m, picked] : chosen)
                LeaveOutMessage(m, "the template's format is not \"Fixed Binary\", which CAN database signals need");
            return std::move(m_result);
        }
        // The pool starts with the template's own channels taken into account. Fill works on a
        // copy and puts it back here once a message has taken channels, so the next message is
        // offered what remains.
        m_pool = TemplateChannelPool(m_channels, m_request.IsChannelFree, m_setup);

        // A message with something to import is of the template's
        // identifier kind, which is the user's choice, and has a signal that
        // can be laid out: the first such is never over another.
        std::vector<std::size_t> importable;
        for (const auto& [m, picked] : chosen) {
            // Two are enough: the first gives the base address, and a second one means the
            // template has to be compound.
            if (importable.size() == 2)
                break;
            if (OfTemplateKind(m)
                && std::any_of(picked.begin(), picked.end(), [&](const CanDatabaseSignalRef& ref) { return CanLay(ref); }))
                importable.push_back(m);
        }
        // Nothing can be imported, so the template stays as it is. Layouts is called here for the
        // reasons it records; its entries are dropped.
        if (importable.empty()) {
            for (const auto& [m, picked] : chosen) {
                if (OfTemplateKind(m))
                    Layouts(m, picked);
                else
                    LeaveOutMessage(m, CanIdKindRefusal(m_setup.IsExtended()));
            }
            return std::move(m_result);
        }
        // An empty single-message template may be set up to suit the database. A compound one
        // keeps its base address and message identifiers even when it has no channels.
        const bool fresh = !hasChannels && !m_setup.IsCompound();
        if (fresh) {
            m_setup.SetFormat(Setup::kFixedBinary);
            m_setup.SetAlignment(0);
            // For a single message this is its identifier. In an extended compound template the
            // high 13 bits also decide which further messages can join, as Place checks.
            m_setup.SetBaseAddress(DbcRawId(m_db.Messages[importable.front()]));
            if (importable.size() > 1) {
                m_setup.SetCompound(true);
                // Old identifiers are wiped because Place takes a slot as free when its identifier
                // is undefined and it has no channels.
                for (int slot = 0; slot < Setup::kMessageCount; ++slot)
                    m_setup.SetMessageId(slot, COMMS_MESSAGE_ID());
            }
        }
        // Message by message, so that only one message's entries are held.
        // A message with something to import that finds no place is told
        // as a whole: its signals go with it.
        for (const auto& [m, picked] : chosen) {
            if (!OfTemplateKind(m)) {
                LeaveOutMessage(m, CanIdKindRefusal(m_setup.IsExtended()));
                continue;
            }
            // Tested before Place, which may ask the user about a replacement and uses up the
            // single-message template's one place. A message that has no signal to lay out must
            // cause neither.
            if (std::none_of(picked.begin(), picked.end(), [&](const CanDatabaseSignalRef& ref) { return CanLay(ref); })) {
                Layouts(m, picked);
                continue;
            }
            const std::optional<Placement> place = Place(m);
            if (!place)
                continue;
            std::vector<Laid> laid = Layouts(m, picked);
            Fill(m, *place, laid);
        }
        return std::move(m_result);
    }

private:
    std::string SignalName(std::size_t m, const DbcSignal& signal) const
    {
        return m_db.Messages[m].Name.Str() + "." + signal.Name.Str();
    }
    void LeaveOutMessage(std::size_t m, const std::string& reason)
    {
        // The empty signal name marks an entry that stands for the whole message.
        m_result.LeftOut.push_back({m_db.Messages[m].Name.Str(), std::string(), reason});
    }
    void LeaveOut(std::size_t m, const DbcSignal& signal, const std::string& reason)
    {
        m_result.LeftOut.push_back({m_db.Messages[m].Name.Str(), signal.Name.Str(), reason});
    }

    bool OfTemplateKind(std::size_t m) const { return IsDbcExtended(m_db.Messages[m]) == m_setup.IsExtended(); }

    // A trial run of LayoutCanSignal whose entry and reason are dropped. It looks at one signal
    // alone, without overlaps; where it holds for some signal of a message, Layouts returns at
    // least one entry, since the first to be laid out has nothing before it to overlap.
    bool CanLay(const CanDatabaseSignalRef& ref) const
    {
        const DbcMessage& message = m_db.Messages[ref.Message];
        DATA_INFO entry;
        std::string reason;
        return ref.Signal < message.Signals.size()
               && LayoutCanSignal(message.Signals[ref.Signal], message.Length, entry, reason);
    }

    // The entries of a message's chosen signals, laid out, without the ones
    // that cannot be held or overlap one taken before.
    std::vector<Laid> Layouts(std::size_t m, const Picked& picked)
    {
        const DbcMessage& message = m_db.Messages[m];
        std::vector<Laid> laid;
        // The bits of each signal accepted so far, with its name for the message. The earlier
        // signal in the order of the choice wins an overlap.
        std::vector<std::pair<SignalBits, std::string>> taken;
        for (const CanDatabaseSignalRef& ref : picked) {
            if (ref.Signal >= message.Signals.size())
                continue;
            const DbcSignal& signal = message.Signals[ref.Signal];
            DATA_INFO entry;
            std::string reason;
            if (!LayoutCanSignal(signal, message.Length, entry, reason)) {
                LeaveOut(m, signal, reason);
                continue;
            }
            SignalBits bits;
            int lowest = 0;
            // The result needs no check: LayoutCanSignal has just made the same call with success.
            SignalBitSet(signal, message.Length, bits, lowest);
            const auto overlap = std::find_if(taken.begin(), taken.end(),
                                              [&bits](const auto& other) { return (other.first & bits).any(); });
            // A signal left out here does not join taken. If B overlaps both A and C, which do not
            // touch each other, B goes and C is still kept.
            if (overlap != taken.end()) {
                LeaveOut(m, signal, "overlaps signal " + overlap->second);
                continue;
            }
            taken.emplace_back(bits, signal.Name);
            laid.push_back({entry, &signal});
        }
        return laid;
    }

    // Finds the message's place in the template, asking before a message is replaced.
    std::optional<Placement> Place(std::size_t m)
    {
        const DbcMessage& message = m_db.Messages[m];
        const bool extended = IsDbcExtended(message);
        const std::uint32_t id = DbcRawId(message);
        if (!m_setup.IsCompound()) {
            // One message fits, so a second in the same import is refused even under the same
            // identifier. A template with channels accepts just the message whose identifier is
            // its base address.
            if (m_placedSingle || (m_setup.CountEntriesWithChannel(false) > 0 && id != m_setup.GetBaseAddress())) {
                LeaveOutMessage(m, "the single-message template holds the message of identifier "
                                       + Hex(m_setup.GetBaseAddress()));
                return std::nullopt;
            }
            // Set before the question is asked, so once a replacement is declined the later
            // messages are left out without asking again.
            m_placedSingle = true;
            const bool replaces = m_setup.CountEntriesWithChannel(false) > 0;
            if (replaces && !Confirm(message, id)) {
                LeaveOutMessage(m, "the template's message of this identifier was kept");
                return std::nullopt;
            }
            return Placement {0, replaces};
        }
        // With base 0x18FEF100, identifier 0x18FE0010 can join, as both have the high part
        // 0x18FE0000; 0x18FF0010 cannot, since a slot has no room for the differing bits.
        if (extended && (id & kHighPart) != (m_setup.GetBaseAddress() & kHighPart)) {
            LeaveOutMessage(m, "its identifier differs from the template's base address "
                                   + Hex(m_setup.GetBaseAddress()) + " above the low 16 bits");
            return std::nullopt;
        }
        // Slots that already have this identifier are looked for before free ones, so that no
        // identifier ends up in two slots. A slot filled earlier in this import is refused without
        // a question, as m_placed comes first in the test.
        for (int slot = 0; slot < Setup::kMessageCount; ++slot) {
            const COMMS_MESSAGE_ID messageId = m_setup.GetMessageId(slot);
            if (messageId.IsDefined() && TemplateMessageCanId(m_setup, slot) == id) {
                if (m_placed.count(slot) != 0 || !Confirm(message, id)) {
                    LeaveOutMessage(m, "the template's message of this identifier was kept");
                    return std::nullopt;
                }
                return Placement {slot, true};
            }
        }
        // Both conditions are needed: a slot with an undefined identifier may still hold channels,
        // which Fill would overwrite without the user being asked.
        for (int slot = 0; slot < Setup::kMessageCount; ++slot) {
            if (!m_setup.GetMessageId(slot).IsDefined() && !SlotHasChannels(slot))
                return Placement {slot, false};
        }
        LeaveOutMessage(m, "all 16 messages of the compound template are in use");
        return std::nullopt;
    }

    bool Confirm(const DbcMessage& message, std::uint32_t id)
    {
        // Without a callback the answer is no, so nothing is replaced unasked.
        return m_request.ConfirmReplace && m_request.ConfirmReplace(message.Name, id);
    }

    // The entries of all slots lie in one table; those of a slot start at slot *
    // kEntriesPerMessage.
    bool SlotHasChannels(int slot) const
    {
        for (int i = 0; i < Setup::kEntriesPerMessage; ++i)
            if (m_setup.GetEntry(slot * Setup::kEntriesPerMessage + i).HasChannel(false))
                return true;
        return false;
    }

    static std::string Hex(std::uint32_t value)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%X", value);
        return text;
    }

    // Takes a channel for each signal that fits, in offset order, and fills
    // the message with them; nothing changes when none fits.
    void Fill(std::size_t m, const Placement& place, std::vector<Laid>& entries)
    {
        const DbcMessage& message = m_db.Messages[m];
        const bool compound = m_setup.IsCompound();
        const std::size_t room = compound ? Setup::kEntriesPerMessage : Setup::kEntryCount;
        const int first = compound ? place.Slot * Setup::kEntriesPerMessage : 0;
        // The channels of a message replaced are free for its successor,
        // once it takes any.
        CanChannelPool pool = m_pool;
        if (place.Replaces)
            for (std::size_t i = 0; i < room; ++i)
                pool.GiveBack(m_setup.GetEntry(first + static_cast<int>(i)).GetReceivedChannel());
        // Stable, so that signals at the same offset keep the order of the choice. When room runs
        // out, it is the signals at the highest offsets that are left out.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Laid& a, const Laid& b) { return a.Entry.GetOffset() < b.Entry.GetOffset(); });
        struct Taken {
            DATA_INFO Entry;
            const DbcSignal* Signal;
            std::optional<UNITS_INFO> Unit;
        };
        std::vector<Taken> taken;
        for (const Laid& one : entries) {
            const DbcSignal& signal = *one.Signal;
            if (taken.size() == room) {
                LeaveOut(m, signal, compound ? "a compound template's message holds 16 channels"
                                             : "a single-message template holds 256 channels");
                continue;
            }
            // The laid entry has served for the order alone; the one that is stored comes from the
            // fit, which also looks at the channels still in the pool.
            const CanSignalFit fit = FitCanSignal(message, signal, pool);
            if (!fit.Fits()) {
                LeaveOut(m, signal, fit.Refusal);
                continue;
            }
            DATA_INFO entry = fit.Entry;
            // Taken from the local copy, so the next signal is fitted against what is left, while
            // m_pool stays untouched until the message is sure to be written.
            entry.SetReceivedChannel(pool.Take(fit.Kind));
            if (!fit.Warning.empty())
                m_result.Warnings.push_back(SignalName(m, signal) + ": " + fit.Warning);
            if (!fit.Note.empty())
                m_result.Notes.push_back(SignalName(m, signal) + ": " + fit.Note);
            taken.push_back({entry, &signal, fit.Unit});
        }
        // Nothing has been written so far. Leaving here keeps the old message, the pool and the
        // slot's state, so a later message may still use a free slot.
        if (taken.empty())
            return;
        m_pool = std::move(pool);
        if (place.Replaces) {
            // The whole slot is cleared, not just as many entries as are written: a message of 5
            // signals over one of 12 would otherwise leave 7 old entries behind. A channel given
            // back above may be taken again, and can then stand in both RemovedChannels and
            // AddedChannels.
            for (std::size_t i = 0; i < room; ++i) {
                const int at = first + static_cast<int>(i);
                const DATA_INFO old = m_setup.GetEntry(at);
                if (old.HasChannel(false) && !old.IsNotGenerated())
                    m_result.RemovedChannels.push_back(old.GetReceivedChannel());
                m_setup.SetEntry(at, DATA_INFO());
            }
        }
        int written = 0;
        int end = 0;
        for (const Taken& one : taken) {
            Rename(m, one.Entry.GetReceivedChannel(), *one.Signal, one.Unit);
            m_setup.SetEntry(first + written, one.Entry);
            m_result.AddedChannels.push_back(one.Entry.GetReceivedChannel());
            // The first byte past the last one read: entries at offset 0 with length 4 and at
            // offset 4 with length 2 give 6.
            end = std::max(end, one.Entry.GetOffset() + one.Entry.GetLength());
            ++written;
        }
        m_setup.SetChannelCount(compound ? place.Slot : 0, written);
        if (compound) {
            COMMS_MESSAGE_ID id;
            // Keeps the low 16 bits; TemplateMessageCanId puts an extended identifier together
            // again from these and the base address.
            id.SetIdentifier(static_cast<std::uint16_t>(DbcRawId(message) & 0xFFFF));
            id.SetIdentifierMask(m_setup.IsExtended() ? kExtendedMask : kStandardMask);
            m_setup.SetMessageId(place.Slot, id);
        }
        m_placed.insert(place.Slot);
        ++m_result.MessagesImported;
        m_result.SignalsImported += written;
        NoteFrame(message, end);
    }

    // What the export of the message will not give back as the file had it:
    // another frame kind, or more bytes than the file's frames have. A
    // shorter export still decodes the file's frames.
    void NoteFrame(const DbcMessage& message, int end)
    {
        const int length = ExportedMessageLength(end);
        const bool fd = IsDbcFd(message);
        // No note when the export is no longer than the file's frame and of the same kind. A
        // classic frame of 8 bytes read up to byte 6 passes; a CAN FD frame of 64 bytes read up to
        // byte 8 is noted, as its export is a classic frame.
        if (length <= message.Length && fd == (length > 8))
            return;
        const auto kind = [](bool canFd) { return std::string(canFd ? "a CAN FD frame" : "a classic frame"); };
        const auto bytes = [](int count) { return Text(count) + (count == 1 ? " byte" : " bytes"); };
        m_result.Notes.push_back(message.Name.Str() + ": " + kind(fd) + " of " + bytes(message.Length)
                                 + "; a template keeps no message length or frame kind, so its export is "
                                 + kind(length > 8) + " of " + bytes(length));
    }

    // The channel takes the signal's name and unit; the dictionary's texts
    // are 8-bit, the database's UTF-8.
    void Rename(std::size_t m, std::int16_t id, const DbcSignal& signal, const std::optional<UNITS_INFO>& unit)
    {
        CHANNEL_LIST_ENTRY channel;
        // The entry is still written by Fill; the channel just keeps its name and units.
        if (!m_channels.TryGetChannel(id, channel))
            return;
        const std::string wanted = ToAnsi(signal.Name.empty() ? std::string("Signal") : signal.Name.Str());
        const std::string name = UniqueChannelName(m_channels, wanted, id);
        // They differ when the name was too long for the field or was in use and got a number.
        if (name != wanted)
            m_result.Notes.push_back(SignalName(m, signal) + ": the channel is named " + ToUtf8(name));
        SetFixedFieldText(channel.Name, CHANNEL_LIST_ENTRY::kNameSize, name);
        std::string abbreviation = CutName(name, kMaxAbbreviationLength);
        // A matched unit is stored by its id, and the abbreviation is the start of the name.
        // Without a match, Units keeps what the dictionary had for this channel.
        if (unit) {
            channel.Units = unit->Id;
        } else {
            // The unit the dictionary does not know stays as the abbreviation's text.
            abbreviation = CutName(ToAnsi(signal.Unit), kMaxAbbreviationLength);
            if (!signal.Unit.empty())
                m_result.Notes.push_back(SignalName(m, signal) + ": the unit \"" + signal.Unit.Str()
                                         + "\" is kept as the abbreviation \"" + ToUtf8(abbreviation) + "\"");
        }
        SetFixedFieldText(channel.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize, abbreviation);
        // The display range in the channel's units, where it fits.
        if ((signal.Minimum != 0 || signal.Maximum != 0) && std::fabs(signal.Minimum) <= 32767
            && std::fabs(signal.Maximum) <= 32767) {
            // The bound of 32767 above keeps the casts in range. Fractions round to the nearest
            // whole number, halves away from zero: -40.4 gives -40 and 0.5 gives 1.
            channel.DisplayMin = static_cast<std::int16_t>(std::lround(signal.Minimum));
            channel.DisplayMax = static_cast<std::int16_t>(std::lround(signal.Maximum));
        }
        // The changes were made to a local copy and count from here on. The next signal's
        // UniqueChannelName then sees this name as used.
        m_channels.SetChannel(id, channel);
        if (const std::size_t values = signal.Details().ValueTable.size(); values > 0)
            m_result.Notes.push_back(SignalName(m, signal) + ": its value table of " + Text(static_cast<long long>(values))
                                     + (values == 1 ? " value" : " values") + " is not kept; a template keeps none");
    }

    const CanDatabaseImportRequest& m_request;
    const DbcDatabase& m_db;
    Setup& m_setup;
    ChannelList& m_channels;
    CanDatabaseImportResult m_result;
    CanChannelPool m_pool;
    // Slots filled by this import, which a later message of the same identifier must not replace.
    std::set<int> m_placed;
    bool m_placedSingle = false;
};

} // namespace

// Tries to express the signal as one masked field of 1, 2 or 4 bytes. The checks run from the
// signal's kind to its place in the message, and the first that fails sets reason and leaves entry
// untouched. A leastField above 1 asks for a wider field than the bits need. The signal's factor
// and offset are not looked at: multiplier and divisor are set to 1.
bool LayoutCanSignal(const DbcSignal& signal, int messageLength, DATA_INFO& entry, std::string& reason, int leastField)
{
    const DbcSignalDetails& details = signal.Details();
    if (details.ValueType != 0) {
        reason = "a floating-point value, which no entry format holds";
        return false;
    }
    if (details.MultiplexValue >= 0 || !details.MultiplexRanges.empty()) {
        reason = (details.MultiplexValue >= 0
                      ? "multiplexed (present when the selector reads " + Text(details.MultiplexValue) + ")"
                      : "multiplexed (present for some values of " + details.MultiplexerName.Str() + ")")
                 + "; a template tells its messages apart by their identifiers alone";
        return false;
    }
    if (signal.Length > 32) {
        reason = "its " + Text(signal.Length) + " bits are longer than the 32 bits of the longest entry";
        return false;
    }
    SignalBits bits;
    int lowest = 0;
    if (!SignalBitSet(signal, messageLength, bits, lowest)) {
        reason = "it lies past the message's " + Text(messageLength) + " bytes";
        return false;
    }
    // Its bits run on from the start bit's byte to its last bit's, which
    // is its lowest for a big-endian signal: no need to look at them all.
    const int firstByte = signal.StartBit / 8;
    const int lastByte = (signal.ByteOrder == 1 ? signal.StartBit + signal.Length - 1 : lowest) / 8;
    // Inside one byte both byte orders give the same value, so a little-endian signal is refused
    // only when it crosses a byte border.
    if (signal.ByteOrder == 1 && firstByte != lastByte) {
        reason = "little-endian (Intel) over more than one byte; the entries read the most significant byte first";
        return false;
    }
    const int span = lastByte - firstByte + 1;
    // Even 32 bits or fewer can need a fifth byte: a big-endian signal of 32 bits from bit 3 has 4
    // bits in byte 0, 24 in bytes 1 to 3 and 4 in byte 4.
    if (span > 4) {
        reason = "its bits span " + Text(span) + " bytes, more than the 4 bytes of the longest entry";
        return false;
    }
    // Three bytes need a field of four, as there is no field of three.
    const int field = std::max(leastField, span <= 1 ? 1 : span <= 2 ? 2 : 4);
    // The field ends with the signal's last byte where it can, so that the
    // signal sits as low in the field as it may.
    const int offset = std::max(0, lastByte - field + 1);
    // A signal over bytes 0 to 2 needs a field of 4, which cannot start before byte 0 and so
    // reaches byte 3; in a message of 3 bytes that is past the end.
    if (offset + field > messageLength) {
        reason = "its bits do not lie in a field of 1, 2 or 4 bytes inside the message's " + Text(messageLength)
                 + " bytes";
        return false;
    }
    if (signal.Signed && signal.Length < 2) {
        reason = "a signed value of one bit";
        return false;
    }
    // The field is read most significant byte first; the signal's lowest
    // bit lands at bit shift of it, and the mask keeps its bits there.
    const int shift = 8 * (offset + field - 1 - lowest / 8) + lowest % 8;
    // Shifting a 32-bit value by 32 is undefined, so the full mask is written out.
    const std::uint32_t bitsMask = signal.Length == 32 ? 0xFFFFFFFFu : (1u << signal.Length) - 1;
    entry = DATA_INFO();
    entry.SetOffset(static_cast<std::int16_t>(offset));
    entry.SetLength(static_cast<std::int16_t>(field));
    // A big-endian signal of 12 bits from bit 7 has its lowest bit at 12, in byte 1. With offset 0
    // and field 2, shift is 8 * (0 + 2 - 1 - 1) + 4 = 4, the mask 0xFFF0 and, if signed, the sign
    // bit 15.
    entry.SetMask(bitsMask << shift);
    entry.SetMultiplier(1);
    entry.SetDivisor(1);
    entry.SetUnsigned(!signal.Signed);
    entry.SetSignBit(static_cast<std::int16_t>(signal.Signed ? shift + signal.Length - 1 : 0));
    return true;
}

// Finds a fraction of two 16-bit terms equal to value within one part in 1e9. On false the outputs
// are left as they were.
bool RatioForScale(double value, std::int16_t& multiplier, std::int16_t& divisor)
{
    if (!std::isfinite(value) || value == 0)
        return false;
    const double target = std::fabs(value);
    // Continued fraction convergents, as long as both terms fit.
    double x = target;
    // p1/q1 is the current convergent and p0/q0 the one before. For 1.5 the first step gives 1/1
    // with rest 0.5, so x becomes 2; the second gives (2 * 1 + 1) / (2 * 1 + 0) = 3/2, which
    // matches.
    long long p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    for (int step = 0; step < 40; ++step) {
        const double a = std::floor(x);
        // Tested before the cast, so a huge quotient never reaches the integer arithmetic.
        if (a > 32767)
            break;
        const long long p2 = static_cast<long long>(a) * p1 + p0;
        const long long q2 = static_cast<long long>(a) * q1 + q0;
        if (p2 > 32767 || q2 > 32767)
            break;
        p0 = p1;
        q0 = q1;
        p1 = p2;
        q1 = q2;
        if (std::fabs(double(p1) / double(q1) - target) <= 1e-9 * target)
            break;
        const double rest = x - a;
        // The rest is about to be divided by; one this close to zero would give a meaningless next
        // quotient.
        if (rest < 1e-12)
            break;
        x = 1 / rest;
    }
    // The loop can also end because a term grew too large, so the match is tested again. For 40000
    // no step is completed and q1 is still 0; for 1/40000 the walk stops at 0/1, so p1 is 0.
    if (q1 == 0 || p1 == 0 || std::fabs(double(p1) / double(q1) - target) > 1e-9 * target)
        return false;
    // The sign goes to the multiplier, so the divisor is always positive.
    multiplier = static_cast<std::int16_t>(value < 0 ? -p1 : p1);
    divisor = static_cast<std::int16_t>(q1);
    return true;
}

CanDatabaseImportResult ImportCanDatabase(const CanDatabaseImportRequest& request, CAN_COMMS_SETUP& setup,
                                          ChannelList& channels)
{
    if (request.Database == nullptr)
        return {};
    return CImport(request, setup, channels).Run();
}

std::uint32_t TemplateMessageCanId(const CAN_COMMS_SETUP& setup, int message)
{
    if (!setup.IsCompound())
        return setup.GetBaseAddress();
    // An extended message with base 0x18FEF100 and slot identifier 0x0010 has the identifier
    // 0x18FE0010. Place compares this value with the database's.
    const std::uint16_t identifier = setup.GetMessageId(message).GetIdentifier();
    if (setup.IsExtended())
        return (setup.GetBaseAddress() & kHighPart) | identifier;
    return identifier & kStandardMask;
}

CanChannelPool TemplateChannelPool(const ChannelList& channels, const std::function<bool(std::int16_t)>& isFree,
                                   const CAN_COMMS_SETUP& setup)
{
    std::set<std::int16_t> received;
    for (int i = 0; i < CAN_COMMS_SETUP::kEntryCount; ++i)
        if (const std::int16_t channel = setup.GetEntry(i).GetReceivedChannel(); channel > 0)
            received.insert(channel);
    return CanChannelPool(channels, isFree, received);
}

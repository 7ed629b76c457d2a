#include "commssetup/can_database_import.h"

#include "channels/dictionary/channel_list.h"
#include "channels/units/data_types.h"
#include "channels/units/display_units.h"
#include "channels/units/unit_tables.h"
#include "comms/dbc_reader.h"
#include "platform/ansi_text.h"

#include <algorithm>
#include <bitset>
#include <cctype>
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
constexpr std::uint32_t kHighPart = 0x1FFF0000u;
const char* const kReceiver = "Vector__XXX";

using SignalBits = std::bitset<8 * kDbcMaxLength>;

std::string Text(long long value) { return std::to_string(value); }

std::string DoubleText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// The bit the mask's lowest set bit is.
int MaskShift(std::uint32_t mask)
{
    int shift = 0;
    while (shift < 31 && ((mask >> shift) & 1u) == 0)
        ++shift;
    return shift;
}


// Bit numbers in the DBC's own counting: byte n holds bits 8n to 8n + 7,
// bit 0 the least significant. A big-endian signal counts down from its
// start bit through the byte, then on to the next byte's bit 7.
bool SignalBitSet(const DbcSignal& signal, int messageLength, SignalBits& bits, int& lowest)
{
    int bit = signal.StartBit;
    for (int n = 0; n < signal.Length; ++n) {
        if (bit < 0 || bit >= 8 * messageLength)
            return false;
        bits.set(static_cast<std::size_t>(bit));
        lowest = bit;
        if (n + 1 == signal.Length)
            break;
        if (signal.ByteOrder == 1)
            ++bit;
        else
            bit = bit % 8 == 0 ? bit + 15 : bit - 1;
    }
    if (signal.ByteOrder == 1)
        lowest = signal.StartBit;
    return true;
}

std::optional<UNITS_INFO> UnitsOf(std::int32_t dataType, std::int16_t unit)
{
    try {
        for (const UNITS_INFO& row : CUnitInfoMgr::Instance().GetUnits(dataType))
            if (row.Id == unit)
                return row;
        return std::nullopt;
    } catch (...) { // a data type the tables do not know
        return std::nullopt;
    }
}

bool SameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The spellings CAN databases use for units the dictionary writes otherwise.
const std::map<std::string, std::string>& UnitSpellings()
{
    static const std::map<std::string, std::string> spellings = {
        {"kph", "km/h"},   {"Cel", "C"},       {"degC", "C"},          {"\xC2\xB0" "C", "C"},
        {"degF", "F"},     {"\xC2\xB0" "F", "F"}, {"m/s2", "m/s/s"},     {"m/s^2", "m/s/s"},
        {"m/s\xC2\xB2", "m/s/s"}, {"1/min", "rpm"}, {"mph", "mile/h"}, {"\xC2\xB0", "deg"},
    };
    return spellings;
}

// The unit of the data type written like the text (UTF-8): exactly, else
// ignoring case, else as the dictionary spells a CAN database's spelling.
std::optional<UNITS_INFO> MatchUnit(std::int32_t dataType, const std::string& given)
{
    if (given.empty())
        return std::nullopt;
    std::string text = given;
    const auto spelled = UnitSpellings().find(given);
    if (spelled != UnitSpellings().end())
        text = spelled->second;
    try {
        const std::vector<UNITS_INFO>& rows = CUnitInfoMgr::Instance().GetUnits(dataType);
        for (const UNITS_INFO& row : rows)
            if (row.Abbreviation == text)
                return row;
        for (const UNITS_INFO& row : rows)
            if (SameText(row.Abbreviation, text))
                return row;
    } catch (...) { // a data type the tables do not know
    }
    return std::nullopt;
}

// Raw channel steps per unit of the display value: a display value d is
// the channel's raw (d - Offset) x k.
double StepsPerUnit(const UNITS_INFO& units, std::int16_t decimalExponent)
{
    return double(units.Divisor) / (double(units.Multiplier) * std::pow(10.0, units.Exponent + decimalExponent));
}

std::string ToAnsi(const std::string& utf8) { return UnicodeToAnsi(QString::fromStdString(utf8)); }
std::string ToUtf8(const std::string& ansi) { return AnsiToUnicode(ansi).toStdString(); }

std::string CutName(const std::string& text, int length) { return text.substr(0, static_cast<std::size_t>(length)); }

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
    const DbcSignal* Signal = nullptr;
};

// Where an imported message goes.
struct Placement {
    int Slot = 0;
    bool Replaces = false;
};

class CImport {
public:
    CImport(const CanDatabaseImportRequest& request, Setup& setup, ChannelList& channels)
        : m_request(request), m_db(*request.Database), m_setup(setup), m_channels(channels)
    {
    }

    CanDatabaseImportResult Run()
    {
        std::map<std::size_t, std::vector<std::size_t>> chosen;
        for (const CanDatabaseSignalRef& ref : m_request.Chosen)
            if (ref.Message < m_db.Messages.size() && ref.Signal < m_db.Messages[ref.Message].Signals.size())
                chosen[ref.Message].push_back(ref.Signal);

        const bool hasChannels = m_setup.CountEntriesWithChannel(false) > 0;
        if (hasChannels && m_setup.GetFormat() != Setup::kFixedBinary) {
            for (const auto& [m, picked] : chosen)
                LeaveOutMessage(m, "the template's format is not \"Fixed Binary\", which CAN database signals need");
            return std::move(m_result);
        }
        TakeUsedChannels();

        // The messages with something to import, in the database's order.
        std::vector<std::pair<std::size_t, std::vector<Laid>>> messages;
        for (const auto& [m, picked] : chosen) {
            std::vector<Laid> laid = Layouts(m, picked);
            if (!laid.empty())
                messages.emplace_back(m, std::move(laid));
        }
        if (messages.empty())
            return std::move(m_result);

        const bool fresh = !hasChannels && !m_setup.IsCompound();
        if (fresh) {
            m_setup.SetFormat(Setup::kFixedBinary);
            m_setup.SetAlignment(0);
            const DbcMessage& first = m_db.Messages[messages.front().first];
            m_setup.SetExtended(IsDbcExtended(first));
            m_setup.SetBaseAddress(DbcRawId(first));
            if (messages.size() > 1) {
                m_setup.SetCompound(true);
                for (int slot = 0; slot < Setup::kMessageCount; ++slot)
                    m_setup.SetMessageId(slot, COMMS_MESSAGE_ID());
            }
        }
        for (auto& [m, laid] : messages) {
            const std::optional<Placement> place = Place(m);
            if (!place)
                continue;
            // The channels of a message replaced are free for its successor.
            if (place->Replaces)
                ReleaseSlot(place->Slot);
            std::vector<Laid> scaled;
            for (Laid& one : laid)
                if (Scale(m, *one.Signal, one.Entry))
                    scaled.push_back(one);
            if (!scaled.empty())
                Fill(m, *place, scaled);
        }
        return std::move(m_result);
    }

private:
    void LeaveOutMessage(std::size_t m, const std::string& reason)
    {
        m_result.LeftOut.push_back({m_db.Messages[m].Name.Str(), std::string(), reason});
    }
    void LeaveOut(std::size_t m, const DbcSignal& signal, const std::string& reason)
    {
        m_result.LeftOut.push_back({m_db.Messages[m].Name.Str(), signal.Name.Str(), reason});
    }

    void TakeUsedChannels()
    {
        for (int i = 0; i < Setup::kEntryCount; ++i) {
            const std::int16_t channel = m_setup.GetEntry(i).GetReceivedChannel();
            if (channel > 0)
                m_taken.insert(channel);
        }
    }

    // The entries of a message's chosen signals, laid out, without the ones
    // that cannot be held or overlap one taken before.
    std::vector<Laid> Layouts(std::size_t m, const std::vector<std::size_t>& picked)
    {
        const DbcMessage& message = m_db.Messages[m];
        std::vector<Laid> laid;
        std::vector<std::pair<SignalBits, std::string>> taken;
        for (const std::size_t s : picked) {
            const DbcSignal& signal = message.Signals[s];
            DATA_INFO entry;
            std::string reason;
            if (!LayoutCanSignal(signal, message.Length, entry, reason)) {
                LeaveOut(m, signal, reason);
                continue;
            }
            SignalBits bits;
            int lowest = 0;
            SignalBitSet(signal, message.Length, bits, lowest);
            const auto overlap = std::find_if(taken.begin(), taken.end(),
                                              [&bits](const auto& other) { return (other.first & bits).any(); });
            if (overlap != taken.end()) {
                LeaveOut(m, signal, "overlaps signal " + overlap->second);
                continue;
            }
            taken.emplace_back(bits, signal.Name);
            laid.push_back({entry, &signal});
        }
        return laid;
    }

    // The configuration is asked once a channel: its answer holds for the
    // whole import, and asking costs a walk of the configuration.
    bool IsFree(std::int16_t id)
    {
        const auto known = m_free.find(id);
        if (known != m_free.end())
            return known->second;
        const bool free = !m_request.IsChannelFree || m_request.IsChannelFree(id);
        m_free.emplace(id, free);
        return free;
    }

    void ReleaseSlot(int slot)
    {
        const bool compound = m_setup.IsCompound();
        const int room = compound ? Setup::kEntriesPerMessage : Setup::kEntryCount;
        const int first = compound ? slot * Setup::kEntriesPerMessage : 0;
        for (int i = 0; i < room; ++i)
            m_taken.erase(m_setup.GetEntry(first + i).GetReceivedChannel());
    }

    // Takes a channel for the signal and works out its scaling into it.
    bool Scale(std::size_t m, const DbcSignal& signal, DATA_INFO& entry)
    {
        if (signal.Factor == 0) {
            LeaveOut(m, signal, "its factor is 0");
            return false;
        }
        std::optional<std::int16_t> found;
        std::optional<UNITS_INFO> matched;
        // A channel whose data type knows the unit, else a unitless one, else any.
        for (int pass = 0; pass < 3 && !found; ++pass) {
            for (const auto& [id, channel] : m_channels.GetChannels()) {
                if (channel.UserDefined == 0 || m_taken.count(id) != 0 || m_pending.count(id) != 0 || !IsFree(id))
                    continue;
                if (pass == 0) {
                    matched = MatchUnit(channel.DataType, signal.Unit);
                    if (!matched)
                        continue;
                } else if (pass == 1 && channel.DataType != dtUnitless) {
                    continue;
                }
                found = id;
                break;
            }
        }
        if (!found) {
            LeaveOut(m, signal, "no free user-defined channel is left in the channel dictionary");
            return false;
        }
        CHANNEL_LIST_ENTRY channel;
        m_channels.TryGetChannel(*found, channel);
        const std::optional<UNITS_INFO> units = matched ? matched : UnitsOf(channel.DataType, channel.Units);
        if (!units || units->Multiplier == 0) {
            LeaveOut(m, signal, "the channel's units cannot be worked out");
            return false;
        }
        const double k = StepsPerUnit(*units, channel.DecimalExponent);
        std::int16_t multiplier = 1;
        std::int16_t divisor = 1;
        // The entry's value keeps the signal's bits where the mask has them.
        const double step = std::ldexp(1.0, -MaskShift(entry.GetMask()));
        if (!RatioForScale(signal.Factor * k * step, multiplier, divisor)) {
            LeaveOut(m, signal,
                     "its factor " + DoubleText(signal.Factor) + " cannot be held as a multiplier and divisor");
            return false;
        }
        const double adder = (signal.Offset - units->Offset) * k;
        if (std::fabs(adder - std::round(adder)) > 1e-6 * std::max(1.0, std::fabs(adder)) || std::fabs(adder) > 32767) {
            LeaveOut(m, signal, "its offset " + DoubleText(signal.Offset) + " cannot be held as an adder");
            return false;
        }
        entry.SetMultiplier(multiplier);
        entry.SetDivisor(divisor);
        entry.SetAdder(static_cast<std::int16_t>(std::lround(adder)));
        entry.SetReceivedChannel(*found);
        m_pending.insert(*found);
        m_unitMatched[*found] = matched.has_value();
        return true;
    }

    // Finds the message's place in the template, asking before a message is replaced.
    std::optional<Placement> Place(std::size_t m)
    {
        const DbcMessage& message = m_db.Messages[m];
        const bool extended = IsDbcExtended(message);
        const std::uint32_t id = DbcRawId(message);
        if (extended != m_setup.IsExtended()) {
            LeaveOutMessage(m, std::string("a template holds either standard or extended identifiers; this one holds ")
                                   + (m_setup.IsExtended() ? "extended" : "standard") + " ones");
            return std::nullopt;
        }
        if (!m_setup.IsCompound()) {
            if (m_placedSingle || (m_setup.CountEntriesWithChannel(false) > 0 && id != m_setup.GetBaseAddress())) {
                LeaveOutMessage(m, "the single-message template holds the message of identifier "
                                       + Hex(m_setup.GetBaseAddress()));
                return std::nullopt;
            }
            m_placedSingle = true;
            const bool replaces = m_setup.CountEntriesWithChannel(false) > 0;
            if (replaces && !Confirm(message, id)) {
                LeaveOutMessage(m, "the template's message of this identifier was kept");
                return std::nullopt;
            }
            return Placement {0, replaces};
        }
        if (extended && (id & kHighPart) != (m_setup.GetBaseAddress() & kHighPart)) {
            LeaveOutMessage(m, "its identifier differs from the template's base address "
                                   + Hex(m_setup.GetBaseAddress()) + " above the low 16 bits");
            return std::nullopt;
        }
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
        for (int slot = 0; slot < Setup::kMessageCount; ++slot) {
            if (!m_setup.GetMessageId(slot).IsDefined() && !SlotHasChannels(slot))
                return Placement {slot, false};
        }
        LeaveOutMessage(m, "all 16 messages of the compound template are in use");
        return std::nullopt;
    }

    bool Confirm(const DbcMessage& message, std::uint32_t id)
    {
        return m_request.ConfirmReplace && m_request.ConfirmReplace(message.Name, id);
    }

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

    void Fill(std::size_t m, const Placement& place, std::vector<Laid>& entries)
    {
        const DbcMessage& message = m_db.Messages[m];
        const bool compound = m_setup.IsCompound();
        const int room = compound ? Setup::kEntriesPerMessage : Setup::kEntryCount;
        const int first = compound ? place.Slot * Setup::kEntriesPerMessage : 0;
        if (place.Replaces) {
            for (int i = 0; i < room; ++i) {
                DATA_INFO old = m_setup.GetEntry(first + i);
                if (old.HasChannel(false) && !old.IsNotGenerated())
                    m_result.RemovedChannels.push_back(old.GetReceivedChannel());
                m_setup.SetEntry(first + i, DATA_INFO());
            }
        }
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Laid& a, const Laid& b) { return a.Entry.GetOffset() < b.Entry.GetOffset(); });
        int written = 0;
        for (Laid& one : entries) {
            const DATA_INFO& entry = one.Entry;
            const DbcSignal& signal = *one.Signal;
            if (written == room) {
                LeaveOut(m, signal, compound ? "a compound template's message holds 16 channels"
                                             : "a single-message template holds 256 channels");
                m_pending.erase(entry.GetReceivedChannel());
                continue;
            }
            Rename(entry.GetReceivedChannel(), signal);
            m_setup.SetEntry(first + written, entry);
            m_result.AddedChannels.push_back(entry.GetReceivedChannel());
            ++written;
        }
        m_setup.SetChannelCount(compound ? place.Slot : 0, written);
        if (compound) {
            COMMS_MESSAGE_ID id;
            id.SetIdentifier(static_cast<std::uint16_t>(DbcRawId(message) & 0xFFFF));
            id.SetIdentifierMask(m_setup.IsExtended() ? kExtendedMask : kStandardMask);
            m_setup.SetMessageId(place.Slot, id);
        }
        m_placed.insert(place.Slot);
        ++m_result.MessagesImported;
        m_result.SignalsImported += written;
    }

    // The channel takes the signal's name and unit; the dictionary's texts
    // are 8-bit, the database's UTF-8.
    void Rename(std::int16_t id, const DbcSignal& signal)
    {
        CHANNEL_LIST_ENTRY channel;
        if (!m_channels.TryGetChannel(id, channel))
            return;
        const std::string wanted = ToAnsi(signal.Name.empty() ? std::string("Signal") : signal.Name.Str());
        const std::string name = UniqueChannelName(m_channels, wanted, id);
        if (name != wanted)
            m_result.Notes.push_back(signal.Name.Str() + ": the channel is named " + ToUtf8(name));
        SetFixedFieldText(channel.Name, CHANNEL_LIST_ENTRY::kNameSize, name);
        std::string abbreviation = CutName(name, kMaxAbbreviationLength);
        if (const std::optional<UNITS_INFO> units = MatchUnit(channel.DataType, signal.Unit);
            units && m_unitMatched[id]) {
            channel.Units = units->Id;
        } else {
            // The unit the dictionary does not know stays as the abbreviation's text.
            abbreviation = CutName(ToAnsi(signal.Unit), kMaxAbbreviationLength);
            if (!signal.Unit.empty())
                m_result.Notes.push_back(signal.Name.Str() + ": the unit \"" + signal.Unit.Str()
                                         + "\" is kept as the abbreviation \"" + ToUtf8(abbreviation) + "\"");
        }
        SetFixedFieldText(channel.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize, abbreviation);
        // The display range in the channel's units, where it fits.
        if ((signal.Minimum != 0 || signal.Maximum != 0) && std::fabs(signal.Minimum) <= 32767
            && std::fabs(signal.Maximum) <= 32767) {
            channel.DisplayMin = static_cast<std::int16_t>(std::lround(signal.Minimum));
            channel.DisplayMax = static_cast<std::int16_t>(std::lround(signal.Maximum));
        }
        m_channels.SetChannel(id, channel);
    }

    const CanDatabaseImportRequest& m_request;
    const DbcDatabase& m_db;
    Setup& m_setup;
    ChannelList& m_channels;
    CanDatabaseImportResult m_result;
    std::set<std::int16_t> m_taken;
    std::set<std::int16_t> m_pending;
    std::map<std::int16_t, bool> m_free;
    std::map<std::int16_t, bool> m_unitMatched;
    std::set<int> m_placed;
    bool m_placedSingle = false;
};

} // namespace

bool LayoutCanSignal(const DbcSignal& signal, int messageLength, DATA_INFO& entry, std::string& reason)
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
    int firstByte = 8 * kDbcMaxLength;
    int lastByte = -1;
    for (std::size_t bit = 0; bit < bits.size(); ++bit) {
        if (bits.test(bit)) {
            firstByte = std::min(firstByte, static_cast<int>(bit / 8));
            lastByte = std::max(lastByte, static_cast<int>(bit / 8));
        }
    }
    if (signal.ByteOrder == 1 && firstByte != lastByte) {
        reason = "little-endian (Intel) over more than one byte; the entries read the most significant byte first";
        return false;
    }
    const int span = lastByte - firstByte + 1;
    if (span > 4) {
        reason = "its bits span " + Text(span) + " bytes, more than the 4 bytes of the longest entry";
        return false;
    }
    const int field = span <= 1 ? 1 : span <= 2 ? 2 : 4;
    // The field ends with the signal's last byte where it can, so that the
    // signal sits as low in the field as it may.
    const int offset = std::max(0, lastByte - field + 1);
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
    const std::uint32_t bitsMask = signal.Length == 32 ? 0xFFFFFFFFu : (1u << signal.Length) - 1;
    entry = DATA_INFO();
    entry.SetOffset(static_cast<std::int16_t>(offset));
    entry.SetLength(static_cast<std::int16_t>(field));
    entry.SetMask(bitsMask << shift);
    entry.SetMultiplier(1);
    entry.SetDivisor(1);
    entry.SetUnsigned(!signal.Signed);
    entry.SetSignBit(static_cast<std::int16_t>(signal.Signed ? shift + signal.Length - 1 : 0));
    return true;
}

std::string CanSignalRefusal(const DbcMessage& message, const DbcSignal& signal)
{
    DATA_INFO entry;
    std::string reason;
    if (!LayoutCanSignal(signal, message.Length, entry, reason))
        return reason;
    if (signal.Factor == 0)
        return "its factor is 0";
    // Held by a channel of 0 to 3 decimals, whatever its data type's own scale.
    const double step = std::ldexp(1.0, -MaskShift(entry.GetMask()));
    for (const double k : {1.0, 10.0, 100.0, 1000.0}) {
        std::int16_t multiplier = 1;
        std::int16_t divisor = 1;
        const double adder = signal.Offset * k;
        if (RatioForScale(signal.Factor * k * step, multiplier, divisor)
            && std::fabs(adder - std::round(adder)) <= 1e-6 * std::max(1.0, std::fabs(adder))
            && std::fabs(adder) <= 32767)
            return std::string();
    }
    return "its factor " + DoubleText(signal.Factor) + " and offset " + DoubleText(signal.Offset)
           + " cannot be held as a multiplier, divisor and adder";
}

bool RatioForScale(double value, std::int16_t& multiplier, std::int16_t& divisor)
{
    if (!std::isfinite(value) || value == 0)
        return false;
    const double target = std::fabs(value);
    // Continued fraction convergents, as long as both terms fit.
    double x = target;
    long long p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    for (int step = 0; step < 40; ++step) {
        const double a = std::floor(x);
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
        if (rest < 1e-12)
            break;
        x = 1 / rest;
    }
    if (q1 == 0 || p1 == 0 || std::fabs(double(p1) / double(q1) - target) > 1e-9 * target)
        return false;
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
    const std::uint16_t identifier = setup.GetMessageId(message).GetIdentifier();
    if (setup.IsExtended())
        return (setup.GetBaseAddress() & kHighPart) | identifier;
    return identifier & kStandardMask;
}

namespace {

int HighestBit(std::uint32_t mask)
{
    int bit = -1;
    for (int b = 0; b < 32; ++b)
        if ((mask >> b) & 1u)
            bit = b;
    return bit;
}

// A DBC name of a channel's 8-bit name, in UTF-8: letters of any language,
// digits and "_" kept, blanks made "_", the rest dropped.
std::string Utf8Identifier(const std::string& ansi)
{
    std::string name;
    for (const QChar c : AnsiToUnicode(ansi)) {
        if (c.isLetterOrNumber() || c == QLatin1Char('_'))
            name += QString(c).toStdString();
        else if (c == QLatin1Char(' '))
            name += '_';
    }
    if (!name.empty() && name[0] >= '0' && name[0] <= '9')
        name.insert(name.begin(), '_');
    return name.empty() ? "Unknown" : name;
}

// The signal of one entry; false, with the reason, when no DBC signal
// describes the entry.
bool EntrySignal(const DATA_INFO& entry, const ChannelList& channels, DbcSignal& signal, int& endByte,
                 std::string& reason)
{
    const int length = entry.GetLength();
    if ((length != 1 && length != 2 && length != 4) || entry.GetOffset() < 0 || entry.GetDivisor() == 0) {
        reason = "its field is not one of 1, 2 or 4 bytes with a divisor";
        return false;
    }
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
    endByte = lastByte + 1;
    signal.Length = static_cast<std::uint8_t>(bits);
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
    if (!units || units->Multiplier == 0) {
        units = UNITS_INFO();
        units->Multiplier = 1;
    }
    const double k = StepsPerUnit(*units, known ? channel.DecimalExponent : 0);
    const double ratio = double(entry.GetMultiplier()) / double(entry.GetDivisor()) * std::ldexp(1.0, low);
    signal.Factor = ratio / k;
    signal.Offset = entry.GetAdder() / k + units->Offset;
    if (known && channel.DisplayMin < channel.DisplayMax) {
        signal.Minimum = channel.DisplayMin;
        signal.Maximum = channel.DisplayMax;
    } else {
        const double least = signal.Signed ? -std::ldexp(1.0, bits - 1) : 0;
        const double most = signal.Signed ? std::ldexp(1.0, bits - 1) - 1 : std::ldexp(1.0, bits) - 1;
        signal.Minimum = std::min(least * signal.Factor, most * signal.Factor) + signal.Offset;
        signal.Maximum = std::max(least * signal.Factor, most * signal.Factor) + signal.Offset;
    }
    const std::string name = known ? FixedFieldText(channel.Name, CHANNEL_LIST_ENTRY::kNameSize)
                                   : "Channel_" + std::to_string(entry.GetReceivedChannel());
    signal.Name = Utf8Identifier(name);
    signal.Unit = ToUtf8(units->Abbreviation);
    // A user-defined channel keeps a unit the dictionary does not know as its abbreviation.
    if (known && channel.UserDefined != 0 && (channel.DataType == dtUnitless || units->Abbreviation.empty()))
        signal.Unit = ToUtf8(FixedFieldText(channel.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize));
    signal.Receivers = {kReceiver};
    return true;
}

// The frame formats the export names, as the CAN tools spell them.
const std::vector<std::string> kFrameFormats = {"StandardCAN", "ExtendedCAN", "StandardCAN_FD", "ExtendedCAN_FD"};

} // namespace

void BuildTemplateCanDatabase(const CAN_COMMS_SETUP& setup, const ChannelList& channels, DbcDatabase& database,
                              std::vector<std::string>* report)
{
    const auto tell = [report](const std::string& line) {
        if (report != nullptr)
            report->push_back(line);
    };
    database.Version = "";
    const std::string node = Utf8Identifier(setup.GetName().empty() ? std::string("Device") : setup.GetName());
    database.Nodes.push_back({node, std::string()});
    database.AttributeDefinitions.push_back(
        {DbcMessageObject, kDbcFrameFormatAttribute, DbcEnumeration, 0, 0, kFrameFormats, 0, kFrameFormats[0]});
    const int messages = setup.IsCompound() ? CAN_COMMS_SETUP::kMessageCount : 1;
    for (int m = 0; m < messages; ++m) {
        if (setup.IsCompound() && !setup.GetMessageId(m).IsDefined())
            continue;
        const int first = setup.IsCompound() ? m * CAN_COMMS_SETUP::kEntriesPerMessage : 0;
        const int room = setup.IsCompound() ? CAN_COMMS_SETUP::kEntriesPerMessage : CAN_COMMS_SETUP::kEntryCount;
        DbcMessage message;
        const std::uint32_t id = TemplateMessageCanId(setup, m);
        message.Id = setup.IsExtended() ? (id | kDbcExtendedFlag) : id;
        char name[24];
        std::snprintf(name, sizeof name, "_%X", id);
        message.Name = node + name;
        message.Transmitter = node;
        int end = 0;
        std::set<std::string> names;
        for (int i = 0; i < room; ++i) {
            const DATA_INFO entry = setup.GetEntry(first + i);
            if (!entry.HasChannel(false))
                continue;
            DbcSignal signal;
            int endByte = 0;
            std::string reason;
            if (!EntrySignal(entry, channels, signal, endByte, reason)) {
                tell(message.Name.Str() + ": the entry of channel " + std::to_string(entry.GetReceivedChannel())
                     + " is not written: " + reason);
                continue;
            }
            const std::string base = signal.Name;
            for (int n = 2; names.count(signal.Name.Str()) != 0; ++n)
                signal.Name = base + "_" + std::to_string(n);
            names.insert(signal.Name.Str());
            end = std::max(end, endByte);
            message.Signals.push_back(std::move(signal));
        }
        if (message.Signals.empty())
            continue;
        // As long as the bytes its entries read: a classic frame up to 8
        // bytes, else the CAN FD length that holds them.
        static const int kFdLengths[] = {12, 16, 20, 24, 32, 48, 64};
        message.Length = static_cast<std::uint8_t>(end);
        if (end > 8) {
            for (const int length : kFdLengths) {
                if (end <= length) {
                    message.Length = static_cast<std::uint8_t>(length);
                    break;
                }
            }
        }
        const int format = (setup.IsExtended() ? 1 : 0) + (end > 8 ? 2 : 0);
        // An enumeration's value is written as its number in the list.
        message.Attributes.push_back({kDbcFrameFormatAttribute, {DbcInteger, format, std::string()}});
        database.Messages.push_back(std::move(message));
    }
    if (!database.Messages.empty()) {
        tell("A template keeps no message lengths: each message is written as long as the bytes its channels "
             "are read from (a CAN FD frame above 8 bytes).");
        tell("A template keeps no message names, node names or comments: each message is named after the "
             "template and its identifier, and sent by a node of the template's name.");
        tell("A channel keeps its unit in at most 7 characters when the dictionary does not know it, and its "
             "range in whole units.");
    }
}

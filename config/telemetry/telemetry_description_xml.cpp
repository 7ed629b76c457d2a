/*
 * Turns a telemetry setup into an XML description, saves it under the MD5 digest of its bytes and
 * stamps the same digest into the W5 area. Write drives the work: BuildDocument lays the channels
 * out into packets, then writes channels, packet groups, packets, details and, when switched on,
 * security into one memory buffer. A channel's position in the list from CollectChannels is its id
 * throughout the document. Packets are numbered separately in two passes, which agree because both
 * follow the same sorted order. Building also has a side effect, since it may write into the W5
 * area.
 */
#include "config/telemetry/telemetry_description_xml.h"

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/dictionary/channel_list_exceptions.h"
#include "channels/units/display_units.h"
#include "config/telemetry/telemetry2_t.h"
#include "config/telemetry/telemetry_image_io.h"
#include "config/telemetry/telemetry_services.h"
#include "config/telemetry/telemetry_xml_helpers.h"
#include "config/telemetry/w5_security.h"
#include "device/quarn_device.h"
#include "foundation/float_compare.h"
#include "foundation/string_utils.h"
#include "foundation/version_info.h"
#include "platform/ansi_text.h"

#include <QBuffer>
#include <QDir>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

namespace {

// Slots in one cycle of a packet group. It also spaces the packet keys of neighbouring groups, so
// slot numbers have to stay below it.
constexpr int kSlotsPerCycle = 10;
// The single-precision millisecond widened to double.
constexpr double kTimeScale = static_cast<double>(0.001f);
// Doubles as a marker: WriteChannel hands it to the dictionary as both fallback texts and then
// compares the returned name with it.
const char* const kChannelNotFound = "Channel Not Found";

QString Text(const std::string& text)
{
    return AnsiToUnicode(text);
}

QString Number(long long value)
{
    return QString::number(value);
}

// Text and whole numbers have an overload each. A literal such as "1" picks this one, since a
// pointer does not convert to long long.
void Attribute(QXmlStreamWriter& xml, const char* name, const std::string& value)
{
    xml.writeAttribute(QString::fromLatin1(name), Text(value));
}

void Attribute(QXmlStreamWriter& xml, const char* name, long long value)
{
    xml.writeAttribute(QString::fromLatin1(name), Number(value));
}

// The first match wins. An empty result makes WriteChannel leave out the Tags attribute.
std::string TagOf(std::int16_t id)
{
    if (IsBeaconChannelId(id))
        return "Beacon";
    if (IsDistanceChannelId(id))
        return "Distance";
    if (IsGpsLatitudeChannelId(id))
        return "GPS.Lat";
    if (IsGpsLongitudeChannelId(id))
        return "GPS.Long";
    return {};
}

// The units convert the raw limit to text, then the separator is forced to a dot to agree with the
// C locale the document declares.
std::string ScaleText(const DisplayUnits& units, std::int16_t raw)
{
    return ReplaceDecimalSeparatorWithDot(units.Raw16ToText(raw, false));
}

// Numerator over denominator in thousandths, kept as a signed 16-bit number.
double Ratio(std::uint16_t numerator, std::uint16_t denominator)
{
    // The division truncates: 41 over 11 is 41000 / 11 = 3727, giving 3.727. With a zero
    // denominator the numerator is taken as thousandths already, so 3500 over 0 gives 3.5 and 0
    // over 0 gives 0. The product is at most 65,535,000, which fits 32 bits.
    const std::int32_t thousandths = denominator == 0 ? numerator : (static_cast<std::int32_t>(numerator) * 1000) / denominator;
    return static_cast<std::int16_t>(thousandths) * 0.001;
}

struct DisplayAttributes {
    std::string ScaleMin;
    std::string ScaleMax;
    std::string Unit;
    int Decimals = 0;
};

// Converts the entry's raw limits with whatever units are passed in, so WriteChannel can use it
// for the channel's own units and again for the alias unit.
DisplayAttributes DisplayOf(const DisplayUnits& units, const CHANNEL_LIST_ENTRY& entry)
{
    DisplayAttributes display;
    display.ScaleMin = ScaleText(units, entry.DisplayMin);
    display.ScaleMax = ScaleText(units, entry.DisplayMax);
    display.Unit = TelemetryUnitsText(units);
    // A negative number of decimals is written as 0.
    display.Decimals = std::max<int>(0, units.GetDisplayDecimals());
    return display;
}

// A channel can get two Display elements; the Alias attribute tells the second from the first.
void WriteDisplay(QXmlStreamWriter& xml, const DisplayAttributes& display, bool alias)
{
    xml.writeStartElement(QStringLiteral("Display"));
    Attribute(xml, "ScaleMin", display.ScaleMin);
    Attribute(xml, "ScaleMax", display.ScaleMax);
    Attribute(xml, "Unit", display.Unit);
    Attribute(xml, "DPS", display.Decimals);
    if (alias)
        Attribute(xml, "Alias", "1");
    xml.writeEndElement();
}

} // namespace

// The digest depends on each byte, so the caller must pass exactly the bytes it saves. No
// extension is added.
std::string DescriptionFileName(const QByteArray& bytes)
{
    const auto digest = w5enc::Md5OfBytes(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return LowerCaseString(BytesToHexText(digest.data(), static_cast<unsigned>(digest.size())));
}

// Keeps the reference and the pointers without owning them, so their targets must outlive the
// writer. The dictionary and root device are tested for null before use; the area must be a valid
// pointer.
CTelemetryDescriptionWriter::CTelemetryDescriptionWriter(CTelemetry2& telemetry, const ChannelList* dictionary,
                                                         IQuarnDevice* rootDevice, std::uint8_t* w5Area)
    : m_telemetry(telemetry), m_dictionary(dictionary), m_rootDevice(rootDevice), m_w5Area(w5Area),
      m_managerVersion(GetFileVersionText())
{
}

QByteArray CTelemetryDescriptionWriter::BuildDocument(const std::string& deviceVersion)
{
    // The index in this list becomes the channel's Id in the XML, and the Packets section refers
    // to channels by it, so the list must not be reordered below.
    std::vector<CTelemetry2::CChannel*> channels;
    m_telemetry.CollectChannels(channels);

    // Packet layout: a slow channel goes into every (10 / rate)-th slot of its
    // group from its phase, a fast one into all ten, rate / 10 times each.
    std::map<unsigned, CTelemetry2::CGroupPacket> groupPackets;
    std::map<unsigned, CTelemetry2::CPacket> packets;
    for (std::size_t id = 0; id < channels.size(); ++id) {
        const CTelemetry2::CChannel& channel = *channels[id];
        int group = 0;
        m_telemetry.FindGroupIndex(channel.GetGroup(), group);
        CTelemetry2::CGroupPacket& groupPacket = groupPackets[static_cast<unsigned>(group)];
        groupPacket.GroupIndex = static_cast<unsigned>(group);
        const int rate = CTelemetry2::GetRate(channel.GetRateIndex());
        // With rate 20 a channel goes twice into each of its slots, 10 x 2 = 20 per cycle. With
        // rate 5 it goes once into each slot it has.
        const int copies = rate > kSlotsPerCycle ? rate / kSlotsPerCycle : 1;
        for (int slot : CTelemetry2::ChannelSlots(channel.GetRateIndex(), channel.GetPhase())) {
            // Group 2, slot 3 gives key 23. Sorting by key therefore keeps a group's packets
            // together, in slot order.
            const unsigned key = static_cast<unsigned>(group * kSlotsPerCycle + slot);
            groupPacket.Keys.insert(key);
            std::vector<int>& carried = packets[key].ChannelIds;
            // Repeats of a fast channel stand next to each other, and channels within a packet
            // follow ascending id.
            carried.insert(carried.end(), static_cast<std::size_t>(copies), static_cast<int>(id));
        }
    }

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter xml(&buffer);
    // The digest covers the whole text, so whitespace added for layout would change the file name.
    xml.setAutoFormatting(false);
    xml.writeStartDocument(QStringLiteral("1.0"));
    xml.writeStartElement(QStringLiteral("Telemetry"));
    Attribute(xml, "DefaultLocale", "C");

    xml.writeStartElement(QStringLiteral("Decode"));
    Attribute(xml, "TimeScale", FormatRealWithDot(kTimeScale));
    xml.writeStartElement(QStringLiteral("Channels"));
    for (std::size_t id = 0; id < channels.size(); ++id)
        WriteChannel(xml, *channels[id], static_cast<int>(id));
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("PacketGroups"));
    // Packet ids are running numbers, not keys. If group 0 fills slots 0 to 9 and group 1 only
    // slots 0 and 5, keys 10 and 15 get ids 10 and 11.
    int packetId = 0;
    for (const auto& [group, groupPacket] : groupPackets) {
        xml.writeStartElement(QStringLiteral("Group"));
        Attribute(xml, "Name", CTelemetry2::GetGroupName(static_cast<int>(group)));
        Attribute(xml, "Id", group);
        // Only the number of keys matters here, which requires that Keys holds each key once,
        // however many channels share the packet.
        for (std::size_t k = 0; k < groupPacket.Keys.size(); ++k) {
            xml.writeStartElement(QStringLiteral("Packet"));
            Attribute(xml, "Id", packetId++);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("Packets"));
    // Numbering starts over and walks the map in ascending key order, which is the order of the
    // groups above. That is what makes an Id here mean the same packet as there.
    packetId = 0;
    for (const auto& entry : packets) {
        xml.writeStartElement(QStringLiteral("Packet"));
        Attribute(xml, "Id", packetId++);
        // A channel carried several times is listed as often, so the list gives the packet's
        // contents in sequence.
        for (int id : entry.second.ChannelIds) {
            xml.writeStartElement(QStringLiteral("Channel"));
            Attribute(xml, "Id", id);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement(); // Decode

    WriteDetails(xml, deviceVersion);

    // The flag is read from the area, not from the telemetry object, so it must be set there
    // before the document is built. When it is zero, the key and nonce bytes of the area are left
    // as they are.
    if (w5io::ReadUInt16(m_w5Area + w5_layout::kSecurityFlagOffset) != 0) {
        xml.writeStartElement(QStringLiteral("Security"));
        Attribute(xml, "Id", m_telemetry.GetSecurityName());
        Attribute(xml, "Salt", m_telemetry.GetKeyMaterialText());
        xml.writeEndElement();
        std::memcpy(m_w5Area + w5_layout::kKeyOffset, m_telemetry.GetSecurityKey(), CTelemetry2::kKeySize);
        std::memcpy(m_w5Area + w5_layout::kNonceOffset, m_telemetry.GetSecurityNonce(), CTelemetry2::kNonceSize);
    }

    xml.writeEndElement(); // Telemetry
    xml.writeEndDocument();
    return bytes;
}

// Writes one Channel element. The dictionary supplies the name, type, units and limits, while the
// telemetry channel supplies rate, filter and alias. Attributes have to come before the child
// elements, because the stream writer accepts them only while the start tag is open.
void CTelemetryDescriptionWriter::WriteChannel(QXmlStreamWriter& xml, const CTelemetry2::CChannel& channel,
                                               int descriptionId)
{
    const std::int16_t id = channel.GetChannelId();
    // An unlisted channel is described from an empty record of its own id.
    CHANNEL_LIST_ENTRY entry {};
    entry.Id = id;
    // False as well when there is no dictionary. The channel is then still written, but with an
    // empty Display and no Encoding.
    const bool listed = m_dictionary != nullptr && m_dictionary->TryGetChannel(id, entry);
    std::string name = m_dictionary != nullptr ? m_dictionary->GetChannelName(id, kChannelNotFound, kChannelNotFound)
                                               : kChannelNotFound;
    // Channel 1234 without a name becomes "Undefined - 1234", so the id can still be read from the
    // description.
    if (name == kChannelNotFound)
        name = "Undefined - " + std::to_string(id);

    xml.writeStartElement(QStringLiteral("Channel"));
    // Only an unfiltered channel carries its dictionary id, as MasterId. A filtered one is marked
    // by the filter's name and a suffix on its own name.
    if (channel.GetFilter() == CTelemetry2::kFilterNone) {
        Attribute(xml, "MasterId", id);
        Attribute(xml, "Name", name);
    } else {
        Attribute(xml, "Filter", channel.GetFilterName());
        Attribute(xml, "Name", name + " " + channel.GetFilterSuffix());
    }
    if (!channel.GetAlias().empty())
        Attribute(xml, "Alias", channel.GetAlias());
    // This is the position in the channel list, which the packets refer to, not the dictionary id.
    Attribute(xml, "Id", descriptionId);
    Attribute(xml, "Type", CTelemetry2::GetChannelTypeName(entry));
    Attribute(xml, "Rate", CTelemetry2::GetRate(channel.GetRateIndex()));
    // The flag is inverted: a channel marked as having no anti-alias filter gets 0.
    Attribute(xml, "Interpolate", entry.NoAntiAliasFilter != 0 ? "0" : "1");
    const std::string tag = TagOf(id);
    if (!tag.empty())
        Attribute(xml, "Tags", tag);

    if (IsBeaconChannelId(id)) {
        xml.writeStartElement(QStringLiteral("Details"));
        AddXmlDetailText(xml, "BeaconId", std::to_string(m_telemetry.GetBeaconId()));
        xml.writeEndElement();
    }

    // Both are set or neither is. The second lookup can throw after the first has succeeded, hence
    // the reset of both, and the alias code below relies on base being there whenever units is.
    // Other exceptions pass through and make Write return false.
    std::optional<DisplayUnits> base;
    std::optional<DisplayUnits> units;
    if (listed) {
        try {
            base.emplace(m_dictionary->GetBaseDisplayUnits(id));
            units.emplace(m_dictionary->GetDisplayUnits(id));
        } catch (const EChannelNotFound&) {
            base.reset();
            units.reset();
        }
    }

    if (units) {
        WriteDisplay(xml, DisplayOf(*units, entry), false);
    } else {
        xml.writeEmptyElement(QStringLiteral("Display"));
    }

    // A display unit of -1 means that no alias unit was chosen.
    if (units && channel.GetDisplayUnit() != -1) {
        std::optional<DisplayAttributes> aliasDisplay;
        try {
            // The attributes are worked out completely before anything is written, so a throw here
            // leaves no half-written Display element in the XML.
            const DisplayUnits alias(base->GetDataType(), channel.GetDisplayUnit(), 0, -1);
            aliasDisplay = DisplayOf(alias, entry);
        } catch (...) {
            // An alias unit the data type does not have: no alias display.
        }
        if (aliasDisplay)
            WriteDisplay(xml, *aliasDisplay, true);
    }

    if (units) {
        xml.writeStartElement(QStringLiteral("Encoding"));
        Attribute(xml, "Unit", TelemetryUnitsText(*units));
        // Both exponents are folded into one factor: multiplier 1, units exponent 0 and decimal
        // exponent -1 give 0.1.
        const double multiplier = units->GetMultiplier() * std::pow(10.0, units->GetUnitsExponent() + entry.DecimalExponent);
        // Neutral values are left out, so a missing Mul or Div stands for 1 and a missing Offset
        // for 0.
        if (!FloatsEqual(multiplier, 1))
            Attribute(xml, "Mul", FormatRealWithDot(multiplier));
        if (!FloatsEqual(units->GetDivisor(), 1))
            Attribute(xml, "Div", FormatRealWithDot(units->GetDivisor()));
        if (!FloatsEqual(units->GetOffset(), 0))
            Attribute(xml, "Offset", FormatRealWithDot(units->GetOffset()));
        // The beacon test comes first, so a beacon channel is typed Beacon whatever its width.
        Attribute(xml, "Type", IsBeaconChannelId(id) ? "Beacon" : (m_telemetry.Is32BitChannel(id) ? "Int32" : "Int16"));
        xml.writeEndElement();
    }
    xml.writeEndElement(); // Channel
}

// Event details must have been installed beforehand; otherwise GetTelemetryEventDetails throws and
// Write returns false. A missing venue, vehicle or event just drops its entries.
void CTelemetryDescriptionWriter::WriteDetails(QXmlStreamWriter& xml, const std::string& deviceVersion)
{
    xml.writeStartElement(QStringLiteral("Details"));
    if (m_rootDevice != nullptr) {
        AddXmlDetailText(xml, "Device Type", m_rootDevice->GetHardwareName());
        AddXmlDetailValue(xml, "Device Serial", m_rootDevice->GetSerialNumber(), "");
    }
    AddXmlDetailText(xml, "Device Version", deviceVersion);
    AddXmlDetailText(xml, "Manager Version", m_managerVersion);

    const ITelemetryEventDetails& details = GetTelemetryEventDetails();
    const std::optional<TelemetryVenueDetails> venue = details.GetCurrentVenue();
    if (venue) {
        AddXmlDetailText(xml, "Venue", venue->Name);
        AddXmlDetailText(xml, "Venue Comment", venue->Comment);
        AddXmlDetailValue(xml, "Venue Type", venue->Type, "");
        // Widened to double before multiplying, so that a large 32-bit length cannot wrap. A
        // length of 400000 becomes 4000000 mm.
        AddXmlDetailValue(xml, "Venue Length", static_cast<double>(venue->Length) * 10, "mm");
        // A low part of 34 and a high part of 83 give 340 + 83000 = 83340 ms.
        AddXmlDetailValue(xml, "Venue Best Lap", venue->BestLapLow * 10.0 + venue->BestLapHigh * 1000.0, "ms");
    }
    std::optional<TelemetryVehicleDetails> vehicle;
    // Serial number 0 counts as no serial, so no vehicle is looked up for it.
    if (m_rootDevice != nullptr && m_rootDevice->GetSerialNumber() != 0)
        vehicle = details.FindVehicleByDashSerial(m_rootDevice->GetSerialNumber());
    if (vehicle) {
        AddXmlDetailText(xml, "Vehicle Desc", vehicle->Description);
        AddXmlDetailText(xml, "Vehicle Id", vehicle->Identification);
        AddXmlDetailText(xml, "Vehicle Number", vehicle->Number.empty() ? "00" : vehicle->Number);
        AddXmlDetailText(xml, "Engine Id", vehicle->EngineId);
        AddXmlDetailText(xml, "Driver", vehicle->Driver);
        AddXmlDetailText(xml, "Vehicle Comment", vehicle->Comment);
        AddXmlDetailValue(xml, "Vehicle Weight", vehicle->Weight, "kg");
        AddXmlDetailValue(xml, "Fuel Tank Capacity", vehicle->TankCapacity * 0.1, "l");
        // Other drive types get no entry.
        if (vehicle->DriveType == 1)
            AddXmlDetailText(xml, "Vehicle Drive Type", "Front Wheel Drive");
        else if (vehicle->DriveType == 2)
            AddXmlDetailText(xml, "Vehicle Drive Type", "Four Wheel Drive");
        AddXmlDetailValue(xml, "Diff Ratio", Ratio(vehicle->DiffNumerator, vehicle->DiffDenominator), "ratio");
        // All ten gears are written, numbered from 1. A gear with both numbers zero appears with
        // ratio 0.
        for (int gear = 0; gear < 10; ++gear)
            AddXmlDetailValue(xml, "Gear " + std::to_string(gear + 1),
                              Ratio(vehicle->GearNumerators[gear], vehicle->GearDenominators[gear]), "ratio");
        AddXmlDetailValue(xml, "Vehicle Track", vehicle->Track, "mm");
        AddXmlDetailValue(xml, "Vehicle Wheelbase", vehicle->Wheelbase, "mm");
        // The value belongs to the venue but is written only when a vehicle was found too: 1250
        // becomes 12.5 laps.
        if (venue)
            AddXmlDetailValue(xml, "Vehicle Laps/Tank", venue->LapsPerTank * 0.01, "");
    }
    const std::optional<TelemetryEventDetails> event = details.GetCurrentEvent();
    if (event) {
        AddXmlDetailText(xml, "Event", event->Name);
        AddXmlDetailText(xml, "Session", event->Session);
        AddXmlDetailText(xml, "Short Comment", event->ShortComment);
        AddXmlDetailText(xml, "Long Comment", event->LongComment);
    }
    xml.writeEndElement();
}

// The steps run from memory to disk to revision, so the revision moves only once the file is in
// place.
bool CTelemetryDescriptionWriter::Write(const std::string& folder, const std::string& deviceVersion)
{
    try {
        const QByteArray bytes = BuildDocument(deviceVersion);
        // Digest, file name and saved content all come from this one byte array. Building again
        // for any of them could give different bytes.
        const auto digest = w5enc::Md5OfBytes(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        std::memcpy(m_w5Area + w5_layout::kDigestOffset, digest.data(), w5_layout::kDigestSize);
        m_fileName = DescriptionFileName(bytes);

        // Without a folder there is nowhere to put the file.
        if (folder.empty())
            return false;
        QString path = Text(folder);
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        // Creates missing parent folders too and succeeds if the folder already exists.
        if (!QDir().mkpath(path))
            return false;
        // QSaveFile writes to a temporary file and puts it in place at commit. Returning early on
        // a failed open, write or commit leaves an existing file of that name untouched.
        QSaveFile file(path + QString::fromLatin1(m_fileName.c_str()));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            return false;

        const std::uint16_t revision = w5io::ReadUInt16(m_w5Area + w5_layout::kRevisionOffset);
        // The counter has 16 bits, so 65535 is followed by 0.
        w5io::WriteUInt16(m_w5Area + w5_layout::kRevisionOffset, static_cast<std::uint16_t>(revision + 1));
        return true;
    } catch (...) {
        return false;
    }
}

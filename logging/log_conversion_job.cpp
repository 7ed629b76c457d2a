#include "logging/log_conversion_job.h"

#include "channels/dictionary/channel_list.h"
#include "channels/units/data_types.h"
#include "channels/units/display_units.h"
#include "comms/device_comms.h"
#include "config/checks/condition_list.h"
#include "config/checks/details_records.h"
#include "config/document/config_image.h"
#include "config/file/device_config_filer.h"
#include "device/device_config.h"
#include "foundation/crc.h"
#include "foundation/device_family.h"
#include "foundation/named_directories.h"
#include "foundation/version_info.h"
#include "logging/logging_rates.h"
#include "platform/exception.h"
#include "platform/paths.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>

namespace {

namespace ci = config_image;

constexpr std::size_t kVehicleSerialOffset = 144;
constexpr std::size_t kVenueFolderOffset = 64;
constexpr std::size_t kVenueFolderBytes = 260;
constexpr std::int32_t kCommentsOffset = 276;
constexpr std::int32_t kCommentsBytes = 2000;
constexpr std::int32_t kLapBeaconIdOffset = ci::kLapTimeNumberOffset + 4;

// Engine log settings: 4 entries of 6 comparisons and their count.
constexpr std::int32_t kEngineLogEntryBytes = 174;
// The count follows the comparisons, at 168, which leaves 168 / 6 = 28 bytes for each. The
// tell-tale entries agree: 12 + 4 * 28 = 124, where their count lies.
constexpr std::int32_t kEngineLogComparisons = 6;
constexpr std::int32_t kEngineLogCount = 168;
// Tell-tale settings: 40 entries from block byte 3962, the count at 9402.
constexpr std::int32_t kTellTales = image_sections::kRunningMinMax;
// The table ends where its count begins: 3962 + 40 * 136 = 9402. A change to the entry size or the
// maximum moves the count too.
constexpr std::int32_t kTellTaleEntries = 3962;
constexpr std::int32_t kTellTaleEntryBytes = 136;
constexpr std::int32_t kTellTaleMax = 40;
constexpr std::int32_t kTellTaleKind = 8;
constexpr std::int32_t kTellTaleComparisons = 12;
constexpr std::int32_t kTellTaleComparisonMax = 4;
constexpr std::int32_t kTellTaleComparisonCount = 124;
constexpr std::int32_t kTellTaleCount = 9402;

// Copies the bytes because p may be at an odd address; the value is read in the host's byte order.
std::int16_t Get16(const std::uint8_t* p)
{
    std::int16_t v = 0;
    std::memcpy(&v, p, 2);
    return v;
}

// Stops at the first zero byte or after size bytes, so a field filled to its end needs no
// terminator.
std::string Text(const std::uint8_t* p, std::size_t size)
{
    const auto* begin = reinterpret_cast<const char*>(p);
    return std::string(begin, std::find(begin, begin + size, '\0'));
}

// A comparison list out of the image, whatever its alignment.
std::string Conditions(const CDeviceConfig& config, const std::uint8_t* at, std::int16_t count, int most)
{
    // The count comes from the image and is not trusted: -1 becomes 0 and gives an empty text, and
    // 9 with most 6 becomes 6, which keeps the copy below inside the entry.
    const int n = std::clamp<int>(count, 0, most);
    if (n == 0)
        return {};
    std::vector<COMPARISON> list(static_cast<std::size_t>(n));
    std::memcpy(list.data(), at, list.size() * sizeof(COMPARISON));
    return FormatConditionsText(config, list.data(), n, false);
}

LdChannelUnits UnitsOf(const ChannelList* channels, std::int16_t id)
{
    LdChannelUnits units;
    CHANNEL_LIST_ENTRY entry;
    if (channels == nullptr || !channels->TryGetChannel(id, entry))
        return units;
    try {
        const DisplayUnits display(entry.DataType, entry.Units, entry.DecimalExponent, -1);
        units.offOn = entry.DataType == dtOffOn;
        units.offset = static_cast<std::int16_t>(display.GetOffset());
        units.multiplier = static_cast<std::int16_t>(display.GetMultiplier());
        units.divisor = static_cast<std::int16_t>(display.GetDivisor());
        units.decimals = display.GetDisplayDecimals();
        units.unitsAbbreviation = display.GetAbbreviation();
    } catch (const Exception&) {
        // A channel of an unknown data type keeps its names without units.
    }
    // Set after the catch, so a channel whose units failed still counts as found and gets its
    // names.
    units.found = true;
    units.name = Text(reinterpret_cast<const std::uint8_t*>(entry.Name), CHANNEL_LIST_ENTRY::kNameSize);
    units.abbreviation =
        Text(reinterpret_cast<const std::uint8_t*>(entry.Abbreviation), CHANNEL_LIST_ENTRY::kAbbreviationSize);
    return units;
}

} // namespace

// Each version line is added only when its text is there. For example "ID" can become "ID", "prog
// version 1.2" and "Install version 3" on three lines, with the program's folder cut off.
std::string BuildLogCopyrightText(const std::string& identification)
{
    std::string text = identification;
    const std::string version = GetFileVersionText();
    if (!version.empty()) {
        std::string name = ApplicationFileName();
        const std::size_t slash = name.find_last_of(PathDelimiter);
        if (slash != std::string::npos)
            name.erase(0, slash + 1);
        text += "\n" + name + " version " + version;
    }
    std::string install;
    try {
        install = GetInstallVersion();
    } catch (const Exception&) {
        // No application key: no install line.
    }
    if (!install.empty())
        text += "\nInstall version " + install;
    return text;
}

std::optional<std::vector<std::uint8_t>> FindVehicleByDashSerial(std::int32_t serial)
{
    // A record too short to hold a serial leaves stored at 0 below, so a search for 0 would match
    // it.
    if (serial == 0)
        return std::nullopt;
    for (auto& vehicle : GetDetailsRecords().GetVehicleDataList()) {
        std::int32_t stored = 0;
        if (vehicle.size() >= kVehicleSerialOffset + 4)
            std::memcpy(&stored, vehicle.data() + kVehicleSerialOffset, 4);
        if (stored == serial)
            return std::move(vehicle);
    }
    return std::nullopt;
}

std::string VenueLoggingFolder(const std::optional<std::vector<std::uint8_t>>& venue)
{
    // The folder field ends at 64 + 260 = 324; a shorter record gives an empty text instead of a
    // read past its end.
    if (!venue || venue->size() < kVenueFolderOffset + kVenueFolderBytes)
        return {};
    return Text(venue->data() + kVenueFolderOffset, kVenueFolderBytes);
}

CLogConversionJob::CLogConversionJob(CDeviceConfig& config, const LogConversionSource& source)
{
    const DeviceFamilyInfo* family = config.GetFamilyInfo();
    if (family == nullptr)
        throw Exception("The configuration has no device family");
    const std::uint8_t* image = config.GetConstImage();
    LogConversionInputs& in = m_inputs;
    in.imagePath = source.imagePath;
    in.outputPath = source.outputPath;
    in.what = source.what;
    in.serial = source.serial;
    in.copyright = BuildLogCopyrightText(source.identification);
    in.quiet = source.quiet;
    in.recordCount = source.recordCount;
    in.recordsOffset = source.recordsOffset;
    in.normalFrames = source.normalFrames;
    in.fastestFrames = source.fastestFrames;
    in.sectorSize = family->LoggingBlockSize;
    in.familyConstant = family->TimingBase;
    in.familyWord8 = family->DeviceTypeCode;
    // The intermediate files stay with the images, in the user's own folder.
    in.tempFolder = GetNamedDirectory(LoggingImagesDir, true);
    // One clock reading serves both texts, so the date and time cannot fall on different sides of
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    in.date = now.toString(QStringLiteral("dd/MM/yyyy")).toStdString();
    in.time = now.toString(QStringLiteral("HH:mm:ss")).toStdString();

    if (source.includeConfig) {
        // The stamp that ties the customisations to the image goes on a copy.
        in.customisations = config.GetFiler()->BuildCustomisationBlock();
        m_image.assign(image, image + ci::kImageSize);
        WriteImageUInt32(m_image.data(), ci::kCustomisationSizeOffset,
                         static_cast<std::uint32_t>(in.customisations.size()));
        WriteImageUInt32(m_image.data(), ci::kCustomisationCrcOffset,
                         CalcCrc32(in.customisations.data(), static_cast<int>(in.customisations.size())));
        WriteImageInt16(m_image.data(), ci::kCustomisationVersionOffset, CDeviceConfig::kUserCustomisationVersion);
        // Computed after the customisation size, CRC and version are written, from the bytes as
        // they will be handed on.
        WriteImageUInt32(m_image.data(), ci::kCrcOffset, ComputeConfigImageCrc(m_image.data()));
        in.configImage = m_image.data();
        in.configImageSize = static_cast<std::uint32_t>(m_image.size());
    }
    // The smaller limit applies: at most 1023 of the field's 2000 bytes are taken.
    in.comments = Text(image + kCommentsOffset, std::min<std::size_t>(kCommentsBytes, 1023));
    in.beaconId = Get16(image + kLapBeaconIdOffset);
    in.logging.assign(image + ci::kLoggingOffset, image + ci::kLoggingOffset + logging_block::kBytes);

    // Fewer than 4 * 816 = 3264 bytes leave the pointer null. Otherwise the job keeps its own
    // copy, so the pointer does not depend on the source's lifetime.
    if (source.engineLogs.size() >= 4u * 816u) {
        m_engineLogs = source.engineLogs;
        in.engineLogs = m_engineLogs.data();
    }
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t* entry = image + image_sections::kEngineLogs + i * kEngineLogEntryBytes;
        in.engineConditions[static_cast<std::size_t>(i)] =
            Conditions(config, entry, Get16(entry + kEngineLogCount), kEngineLogComparisons);
    }
    const std::int16_t tellTaleCount = std::clamp<std::int16_t>(Get16(image + kTellTales + kTellTaleCount), 0, kTellTaleMax);
    for (int i = 0; i < tellTaleCount; ++i) {
        const std::uint8_t* entry = image + kTellTales + kTellTaleEntries + i * kTellTaleEntryBytes;
        LdTellTale tellTale;
        tellTale.channelId = Get16(entry);
        if (tellTale.channelId <= 0)
            continue;
        tellTale.kind = Get16(entry + kTellTaleKind);
        tellTale.conditions = Conditions(config, entry + kTellTaleComparisons, Get16(entry + kTellTaleComparisonCount),
                                         kTellTaleComparisonMax);
        // Counts the tell-tales kept so far, not the image's entries: if entry 1 is skipped, entry
        // 2 takes the value at byte 2. Past the end of the values it stays 0.
        const std::size_t at = in.tellTales.size() * 2;
        if (at + 2 <= source.tellTales.size())
            tellTale.value = Get16(source.tellTales.data() + at);
        in.tellTales.push_back(std::move(tellTale));
    }
    const ChannelList* channels = config.GetChannelList();
    // Keeps the list's pointer, not a copy, so the list must still exist whenever units is called.
    // A null list makes every channel not found.
    in.units = [channels](std::int16_t id) { return UnitsOf(channels, id); };

    // Each half goes through an unsigned 16-bit type first. With high 1 and low 0x8001 the result
    // is 0x00018001; a sign-extended low half would overwrite the high one with ones.
    const auto serialInImage = static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(static_cast<std::uint16_t>(Get16(image + ci::kSerialHighOffset))) << 16) |
        static_cast<std::uint16_t>(Get16(image + ci::kSerialLowOffset)));
    SetDetails(GetDetailsRecords().GetCurrentEventData(), source.venue, FindVehicleByDashSerial(serialInImage));
}

// Replaces all three records; an empty one clears its pointer. The old pointers are stale after
// the moves, so PointAtDetails must follow.
void CLogConversionJob::SetDetails(std::optional<std::vector<std::uint8_t>> event,
                                   std::optional<std::vector<std::uint8_t>> venue,
                                   std::optional<std::vector<std::uint8_t>> vehicle)
{
    m_event = std::move(event);
    m_venue = std::move(venue);
    m_vehicle = std::move(vehicle);
    PointAtDetails();
}

void CLogConversionJob::PointAtDetails()
{
    // The blocks are read up to 4,096 bytes; shorter records are padded.
    for (auto* record : {&m_event, &m_venue, &m_vehicle})
        if (*record && (*record)->size() < 4096)
            (*record)->resize(4096, 0);
    // Taken after the padding, since resize may move a record's storage.
    m_inputs.event = m_event ? m_event->data() : nullptr;
    m_inputs.venue = m_venue ? m_venue->data() : nullptr;
    m_inputs.vehicle = m_vehicle ? m_vehicle->data() : nullptr;
}

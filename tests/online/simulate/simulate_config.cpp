/*
 * Builds a small configuration in memory and sets the options of the simulated logger that serves
 * it. The constructor lists each channel in the document's channel list and writes its id and live
 * slot into the image, then refreshes the CRC. CAN entries are handed out in order by one running
 * counter, so the order of the PutInSlot calls decides which record a channel lands in.
 */
#include "tests/online/simulate/simulate_config.h"

#include "calibration/calibration_model.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/dictionary/filer_messages.h"
#include "channels/references/image_sections.h"
#include "config/document/config_image.h"
#include "config/image/image_build_layout.h"

#include <algorithm>

namespace simtest {

namespace {

// A CAN record's channel list in mode 0: 256 entries of 30 bytes, each
// opening with the channel id and its live slot.
constexpr std::int32_t kCanRecordBytes = image_build::kCanTemplateBytes;
// EntryOffset adds this to the record's start, and kCanCount is counted from the same point: 256
// entries of 30 bytes take 7680, and the count lies 6 bytes after them.
constexpr std::int32_t kCanListStart = 2;
constexpr std::int32_t kCanEntryBytes = 30;
constexpr std::int32_t kCanCount = 7686;

std::int32_t EntryOffset(int entry)
{
    // Entry 257 is record 1, entry 1: one whole record, then 2 + 30 bytes.
    return image_build::kCanTemplates + kCanRecordBytes * (entry / 256) + kCanListStart + kCanEntryBytes * (entry % 256);
}

} // namespace

SimConfig::Installed::Installed()
{
    // The static runs this once per process, however many configurations a test makes. m_installed
    // is declared before Document, so it is done before the document is constructed.
    static const bool installed = [] {
        SetFilerQuietMode([] { return true; }, [](const QString&) {});
        InstallCalibrationModel();
        return true;
    }();
    (void)installed;
}

SimConfig::SimConfig(const ConfigShape& shape)
{
    Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
        std::uint8_t* image = written.data();
        for (int i = 0; i < shape.liveChannels; ++i) {
            const auto id = static_cast<std::int16_t>(kFirstLive + i);
            AddChannel(id, "Live " + std::to_string(i));
            PutInSlot(id, kFirstLiveSlot + i);
        }
        AddChannel(kLapDistance, "Lap Distance", 3, 2);
        WriteImageInt16(image, image_sections::kSpeeds + 80, kLapDistance);
        WriteImageInt16(image, image_sections::kSpeeds + 82, kLapDistanceSlot);
        if (shape.beacon) {
            AddChannel(kBeacon, "Beacon", 22, 0);
            // Moves the beacon past the first record: with 4 live channels it takes entry 256, not
            // 4. With 300 live channels the counter is already beyond and stays.
            m_nextEntry = std::max(m_nextEntry, 256);
            PutInSlot(kBeacon, kBeaconSlot);
        }
        if (shape.constants) {
            AddChannel(300, "Constant", 22, 0);
            WriteImageInt16(image, image_sections::kConstants, 300);
            WriteImageInt16(image, image_sections::kConstants + 2, 6);
        }
        WriteImageInt16(image, image_sections::kLaps + 6, shape.beaconWaitSeconds);
        StoreConfigName(image, shape.name);
        // Comes last, so that the CRC covers every write above.
        Document.UpdateImageCrc();
    });
}

void SimConfig::AddChannel(std::int16_t id, const std::string& name, std::int16_t dataType, std::int16_t units)
{
    CHANNEL_LIST_ENTRY entry;
    entry.Id = id;
    SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, name);
    SetFixedFieldText(entry.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize, "L" + std::to_string(id));
    entry.DataType = dataType;
    entry.Units = units;
    Document.GetChannelList()->AddChannel(entry);
}

void SimConfig::PutInSlot(std::int16_t id, int slot)
{
    const int entry = m_nextEntry++;
    Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
        std::uint8_t* image = written.data();
        const std::int32_t at = EntryOffset(entry);
        WriteImageInt16(image, at, id);
        WriteImageInt16(image, at + 2, static_cast<std::int16_t>(slot));
        // The record's item count: the entries in use from its first.
        const std::int32_t count = image_build::kCanTemplates + kCanRecordBytes * (entry / 256) + kCanListStart + kCanCount;
        WriteImageInt16(image, count, static_cast<std::int16_t>(entry % 256 + 1));
    });
}

simlogger::SimLoggerOptions LoggerOptions(int liveSlots)
{
    simlogger::SimLoggerOptions options;
    options.liveSlots = liveSlots;
    options.liveRamp = true;
    // Each reconnect after a pulled cable leaves a handle open on the logger.
    options.handleCount = 16;
    return options;
}

} // namespace simtest

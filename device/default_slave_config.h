#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Default configuration images for loggers of the other families serving as
// I/O slaves of the KVR logger: named "[KVR IO Slave]", stamped with the
// slave's serial number, with CAN templates for synchronisation, display
// slave and auxiliary outputs, and eight duty and frequency outputs driven
// over CAN.

// The layout constants of one slave family's image.
struct DefaultSlaveFamily {
    std::int16_t FamilyIndex;
    std::uint32_t ImageSize;
    bool GexnetTemplate; // first-generation images carry a GEXNET template first
    std::size_t FirstCanTemplate;
    std::size_t OutputArea;
};

inline constexpr DefaultSlaveFamily kSlaveFamilyRQV2 {0, 238604, true, 26060, 211232};
inline constexpr DefaultSlaveFamily kSlaveFamilyNQV {1, 238604, true, 26060, 211232};
inline constexpr DefaultSlaveFamily kSlaveFamilyRQV3 {3, 811352, false, 52860, 654692};
inline constexpr DefaultSlaveFamily kSlaveFamilyHQV3 {4, 811352, false, 52860, 654692};
inline constexpr DefaultSlaveFamily kSlaveFamilyBKY {5, 811352, false, 52860, 654692};
inline constexpr DefaultSlaveFamily kSlaveFamilyNQV3 {6, 811352, false, 52860, 654692};

constexpr std::size_t kCanTemplateSize = 8044;
constexpr std::size_t kCanMessageFieldSize = 30;
constexpr std::size_t kOutputRecordSize = 40;
constexpr std::size_t kMaxSlaveChannelIndex = 100;

// The family's default image for that serial number, described with the
// application's title. The image is emptied first; false only without one.
bool MakeDefaultSlaveConfig(const DefaultSlaveFamily& family, std::uint32_t serialNumber,
                            std::vector<std::uint8_t>* image);

// Writes the texts, templates and output records into a zeroed image of the
// family's size. False for an image shorter than that.
bool FillDefaultSlaveConfig(const DefaultSlaveFamily& family, std::span<std::uint8_t> image,
                            const std::string& applicationTitle);

// Group g of a grouped CAN template: 4 fields, header (0, identifier, 0xFF00).
void SetGroupHeader(std::span<std::uint8_t, kCanTemplateSize> canTemplate, int group, std::uint16_t identifier);
void SetMessageField(std::span<std::uint8_t, kCanMessageFieldSize> field, std::int16_t channel,
                     std::int16_t channelIndex, std::uint16_t word4, std::uint16_t word6, std::uint16_t word10,
                     std::uint16_t word12);
// Mode "Duty Cycle & Frequency Control", enabled, with both channels indexed.
void SetDutyFrequencyOutput(std::span<std::uint8_t, kOutputRecordSize> record, std::int16_t dutyChannel,
                            std::int16_t frequencyChannel, std::vector<std::int16_t>& channels);
// 1-based position of the channel in the list, appended when new; the list
// stops growing at 100 entries and every later channel gets 100.
int AllocChannelIndex(std::vector<std::int16_t>& channels, std::int16_t channel);

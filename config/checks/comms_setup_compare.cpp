/*
 * Decides whether two images of the communications section mean the same, by comparing chosen
 * fields at fixed byte offsets instead of whole blocks. CommsSetupEquals walks the serial records,
 * the CAN records, the first-generation telemetry and the list records, and stops at the first
 * difference. Serial and CAN records share MessageTableEquals for their message part, which in
 * turn rests on MessageFieldEquals. Nothing is written and no size is checked, so both pointers
 * must address complete sections.
 */
#include "config/checks/comms_setup_compare.h"

#include "config/checks/condition_compare.h"
#include "config/checks/section_fields.h"

#include <cstdint>

using namespace section_fields;

namespace {

constexpr int kSerialPorts = static_cast<int>(function_sections::kSerialTemplateCount);
constexpr int kCanDevices = static_cast<int>(function_sections::kCanTemplateCount);
// The layout constants count from the start of the image, while the comparisons get a pointer to
// the start of the communications section, so that start is subtracted.
constexpr auto kCanDevicesOffset =
    static_cast<std::size_t>(function_sections::kCanTemplatesOffset - function_sections::kComms);
constexpr std::size_t kFirstGenTelemetryOffset = w5_layout::kFirstGenOffset - image_sections::kComms;
constexpr int kListRecords = 4;
// The list records end the compared range: 556068 + 4 * 122 = 556556, which is kCommsComparedSize.
constexpr std::size_t kListRecordsOffset = 556068;

// Message table
constexpr int kFlatFields = 256;
// Flat and grouped tables use the same storage: 16 groups of 16 fields fill the 256 flat fields,
// 256 * 30 = 7680 bytes.
constexpr int kGroups = 16;
constexpr int kFieldsPerGroup = 16;
constexpr std::size_t kGroupingWord = 7684;
constexpr std::size_t kFieldCounts = 7686;
// Follows the 16 count words, 7686 + 16 * 2 = 7718. Sixteen headers of 10 bytes then end at 7878,
// the size of the whole table.
constexpr std::size_t kGroupHeaders = 7718;
constexpr std::size_t kGroupHeaderSize = 10;

// First-generation telemetry
constexpr int kTelemetryChannels = 128;
constexpr std::size_t kRealTimeCount = 512;
constexpr std::size_t kEndOfLapChannels = 514;
constexpr std::size_t kEndOfLapCount = 1026;

// A list record holds pairs of words.
constexpr int kListPairs = 20;

constexpr int kCanDeviceTypeSerial = 5;

// first and count are field indices, not bytes: field 32 starts at byte 960. A count of zero
// compares nothing and yields true.
bool FieldsEqual(const std::uint8_t* left, const std::uint8_t* right, int first, int count)
{
    for (int i = first; i < first + count; ++i) {
        const std::size_t offset = kMessageFieldSize * static_cast<std::size_t>(i);
        if (!MessageFieldEquals(left + offset, right + offset))
            return false;
    }
    return true;
}

bool PortSettingsEqual(const std::uint8_t* left, const std::uint8_t* right)
{
    return DWordEquals(left, right, 0) && DWordEquals(left, right, 4) && WordEquals(left, right, 8)
        && WordEquals(left, right, 10);
}

} // namespace

// Compares the channel ids at 0 and 22 and the words from 4 to 20 between them. The words at 2 and
// 24 and the four bytes from 26 on do not count.
bool MessageFieldEquals(const void* a, const void* b)
{
    const std::uint8_t* left = Bytes(a);
    const std::uint8_t* right = Bytes(b);
    return ChannelIdEquals(left, right) && WordRunEquals(left, right, 4, 20) && ChannelIdEquals(left + 22, right + 22);
}

bool MessageTableEquals(const void* a, const void* b)
{
    const std::uint8_t* left = Bytes(a);
    const std::uint8_t* right = Bytes(b);
    // This run takes in the grouping word, so once it passes, reading that word from the left
    // table alone settles the layout for both.
    if (!WordRunEquals(left, right, 7680, kGroupingWord))
        return false;
    if (Word(left, kGroupingWord) == 0) {
        // In a flat table the first count word holds the number of fields for the whole table, so
        // the other 15 counts and the group headers are not looked at.
        return CountedRecordsEqual(left, right, kFieldCounts, kFlatFields, 0, kMessageFieldSize, MessageFieldEquals);
    }
    // The run ends at the offset of its last word: 7686 + 2 * 15 = 7716 is the sixteenth count.
    // With all counts equal, the field loop below can take them from the left table.
    if (!WordRunEquals(left, right, kFieldCounts, kFieldCounts + 2 * (kGroups - 1)))
        return false;
    for (int g = 0; g < kGroups; ++g) {
        const std::size_t header = kGroupHeaders + kGroupHeaderSize * static_cast<std::size_t>(g);
        if (!WordRunEquals(left, right, header, header + 4))
            return false;
    }
    for (int g = 0; g < kGroups; ++g) {
        // Group g owns the 16 fields from g * 16 on, whether used or not. With 3 used fields in
        // group 2, fields 32 to 34 are compared and 35 to 47 may differ.
        const int count = UsedCount(SignedWord(left, kFieldCounts + 2 * static_cast<std::size_t>(g)), kFieldsPerGroup);
        if (!FieldsEqual(left, right, g * kFieldsPerGroup, count))
            return false;
    }
    return true;
}

// The message table starts at 2 and ends at 7880. The bytes from 7880 to 7883 and from 7896 to
// 7899 take no part in the result.
bool SerialPortRecordEquals(const void* a, const void* b)
{
    const std::uint8_t* left = Bytes(a);
    const std::uint8_t* right = Bytes(b);
    return WordEquals(left, right, 0) && MessageTableEquals(left + 2, right + 2)
        && PortSettingsEqual(left + 7884, right + 7884) && ChannelIdEquals(left + 7900, right + 7900)
        && ChannelIdEquals(left + 7904, right + 7904) && TextEquals(left, right, 7908, 8036 - 7908)
        && WordEquals(left, right, 8036) && WordEquals(left, right, 8038);
}

// The leading type word is compared first, which lets the later test for a serial bridge read the
// type from the left record alone.
bool CanDeviceRecordEquals(const void* a, const void* b)
{
    const std::uint8_t* left = Bytes(a);
    const std::uint8_t* right = Bytes(b);
    if (!WordEquals(left, right, 0) || !MessageTableEquals(left + 2, right + 2))
        return false;
    if (!WordRunEquals(left, right, 7884, 7888) || ChannelIdDiffers(left + 7890, right + 7890))
        return false;
    if (!TextEquals(left, right, 7894, 8022 - 7894))
        return false;
    // The attached serial device's type means something only on a serial bridge.
    if (SignedWord(left, 0) == kCanDeviceTypeSerial && !WordEquals(left, right, 8022))
        return false;
    return WordRunEquals(left, right, 8026, 8034) && DWordEquals(left, right, 8036);
}

// Two lists of 128 four-byte references, each followed by its count: the first fills bytes 0 to
// 511 with its count at 512, the second bytes 514 to 1025 with its count at 1026.
bool FirstGenTelemetryEquals(const void* a, const void* b)
{
    const std::uint8_t* left = Bytes(a);
    const std::uint8_t* right = Bytes(b);
    // Both lists hold 4-byte channel references; only their ids count.
    if (!CountedRecordsEqual(left, right, kRealTimeCount, kTelemetryChannels, 0, 4, ChannelIdEquals)
        || !CountedRecordsEqual(left, right, kEndOfLapCount, kTelemetryChannels, kEndOfLapChannels, 4, ChannelIdEquals))
        return false;
    // The transmit delay (1,118) and the word after it are free to change.
    return WordEquals(left, right, 1028) && WordEquals(left, right, 1030) && TextEquals(left, right, 1032, 1112 - 1032)
        && WordRunEquals(left, right, 1112, 1116) && WordEquals(left, right, 1120);
}

bool CommsListRecordEquals(const void* a, const void* b)
{
    const std::uint8_t* left = Bytes(a);
    const std::uint8_t* right = Bytes(b);
    const std::uint16_t count = Word(left, 80);
    if (count != Word(right, 80))
        return false;
    const int used = UsedCount(count, kListPairs);
    // The two words of a pair lie in parallel arrays 40 bytes apart, so pair 3 is read at 6 and
    // 46. Pairs past the count and the bytes after the count word are ignored.
    for (int i = 0; i < used; ++i) {
        const std::size_t offset = 2 * static_cast<std::size_t>(i);
        if (!WordEquals(left, right, offset) || !WordEquals(left, right, 40 + offset))
            return false;
    }
    return true;
}

bool CommsSetupEquals(const void* a, const void* b)
{
    const std::uint8_t* left = Bytes(a);
    const std::uint8_t* right = Bytes(b);
    for (int i = 0; i < kSerialPorts; ++i) {
        const std::size_t offset = kSerialPortRecordSize * static_cast<std::size_t>(i);
        if (!SerialPortRecordEquals(left + offset, right + offset))
            return false;
    }
    for (int i = 0; i < kCanDevices; ++i) {
        const std::size_t offset = kCanDevicesOffset + kCanDeviceRecordSize * static_cast<std::size_t>(i);
        if (!CanDeviceRecordEquals(left + offset, right + offset))
            return false;
    }
    if (!FirstGenTelemetryEquals(left + kFirstGenTelemetryOffset, right + kFirstGenTelemetryOffset))
        return false;
    for (int i = 0; i < kListRecords; ++i) {
        const std::size_t offset = kListRecordsOffset + kCommsListRecordSize * static_cast<std::size_t>(i);
        if (!CommsListRecordEquals(left + offset, right + offset))
            return false;
    }
    return true;
}

bool CommsSetupDiffers(const void* a, const void* b)
{
    return !CommsSetupEquals(a, b);
}

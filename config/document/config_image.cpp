/*
 * Edits a configuration image in place as raw bytes at fixed offsets. Four accessors store words
 * low byte first whatever the machine's own order, and the other functions use them to fill a new
 * image, stamp it and mark channels. Nothing here checks an offset, so the caller's buffer must be
 * large enough for those used. UpdateConfigImageCrc belongs after all other changes, because a
 * later one would leave the stored CRC out of date.
 */
#include "config/document/config_image.h"

#include "foundation/crc.h"
#include "foundation/file_utils.h"
#include "foundation/registry_keys.h"
#include "platform/exception.h"
#include "platform/registry.h"

#include <algorithm>
#include <cstring>

namespace ci = config_image;

namespace {

constexpr std::int32_t kSerialBlockCount = 4;
constexpr std::int32_t kSerialBlockBytes = 8052;
constexpr std::int32_t kCanBlocksOffset = 52860;
constexpr std::int32_t kCanBlockCount = 64;
constexpr std::int32_t kCanBlockBytes = 8044;

constexpr std::int32_t kDisplayRecordOffsets[] = {56, 5756, 11456};
// Seven points in even steps from 0 to 1000, rounded: 1000 / 6 is 166.7, hence 167.
constexpr std::int16_t kDisplayPointValues[] = {0, 167, 333, 500, 667, 833, 1000};

constexpr std::int32_t kLoggedChannelsOffset = 340;
constexpr std::int32_t kLoggedChannelCount = 1000;
constexpr std::int32_t kLoggedRecordBytes = 18;

void SetLogging(std::uint8_t* image, std::int32_t offset, std::int16_t value)
{
    WriteImageInt16(image, ci::kLoggingOffset + offset, value);
}

} // namespace

std::int16_t ReadImageInt16(const std::uint8_t* image, std::int32_t offset)
{
    const std::uint8_t* p = image + offset;
    // The bytes 38 FF make 0xFF38, which is -200 as a signed word.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

void WriteImageInt16(std::uint8_t* image, std::int32_t offset, std::int16_t value)
{
    const auto bits = static_cast<std::uint16_t>(value);
    image[offset] = static_cast<std::uint8_t>(bits & 0xFF);
    image[offset + 1] = static_cast<std::uint8_t>(bits >> 8);
}

std::uint32_t ReadImageUInt32(const std::uint8_t* image, std::int32_t offset)
{
    const std::uint8_t* p = image + offset;
    // Each byte is widened before its shift; as an int, a high byte of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void WriteImageUInt32(std::uint8_t* image, std::int32_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        image[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t ComputeConfigImageCrc(const std::uint8_t* image)
{
    // Starts behind the CRC's own four bytes, which cannot be part of what they check.
    return CalcCrc32(image + 4, ci::kImageSize - 4);
}

void UpdateConfigImageCrc(std::uint8_t* image)
{
    // Cleared before the CRC is taken, so that whatever the area held has no influence on it. The
    // caller's image loses that content.
    std::memset(image + ci::kVolatileAreaOffset, 0, ci::kVolatileAreaBytes);
    WriteImageUInt32(image, ci::kCrcOffset, ComputeConfigImageCrc(image));
}

// Writes only the values below and leaves every other byte as it is, so the buffer must already be
// zeroed where zeros are wanted. The CRC is not set here.
void InitNewConfigImage(std::uint8_t* image, std::int32_t versionWord, std::int16_t familyWord,
                        std::int32_t channelMathsRecords)
{
    WriteImageInt16(image, ci::kVersionOffset, static_cast<std::int16_t>(versionWord));
    WriteImageInt16(image, ci::kFamilyOffset, familyWord);

    for (std::int32_t block = 0; block < kSerialBlockCount; ++block)
        WriteImageInt16(image, ci::kCommsOffset + block * kSerialBlockBytes + 8042, 2200);
    for (std::int32_t block = 0; block < kCanBlockCount; ++block) {
        // Counted from the start of the image, unlike the serial blocks above: block 1 lies at
        // 60904 and block 63 at 559632.
        const std::int32_t at = kCanBlocksOffset + block * kCanBlockBytes;
        WriteImageInt16(image, at + 8030, 2200);
        WriteImageInt16(image, at + 8032, 5);
    }

    SetLogging(image, 19848, 120);
    SetLogging(image, 19850, 1);
    SetLogging(image, 18352, 1);

    for (const std::int32_t record : kDisplayRecordOffsets) {
        const std::int32_t at = ci::kDisplayOffset + record;
        WriteImageInt16(image, at + 5416, 1);
        // Fills two adjoining tables of seven words: the indexes 0 to 6 at +60 to +72 and their
        // point values at +74 to +86.
        for (std::int16_t i = 0; i < 7; ++i) {
            WriteImageInt16(image, at + 60 + 2 * i, i);
            WriteImageInt16(image, at + 74 + 2 * i, kDisplayPointValues[i]);
        }
    }
    WriteImageInt16(image, ci::kDisplayOffset + 17162, 1);
    // Stored low byte first, this is the byte 1 followed by the byte 5.
    WriteImageInt16(image, ci::kDisplayOffset + 17878, 0x0501);

    // A count of 0 or below writes nothing.
    for (std::int32_t record = 0; record < channelMathsRecords; ++record)
        WriteImageInt16(image, ci::kChannelMathsOffset + record * ci::kChannelMathsRecordBytes + 136, 1);

    WriteImageInt16(image, ci::kLapGainLossOffset + 16, 1);
}

void StampConfigImageWords(std::uint8_t* image, bool initialConfig, std::int32_t serial,
                           std::uint32_t customisationCrc, std::int16_t customisationVersion,
                           std::uint32_t customisationSize, std::int16_t extraWord)
{
    // Both branches write all four words, so nothing from an earlier stamping remains.
    if (initialConfig) {
        WriteImageInt16(image, ci::kInitialConfigOffset, 1);
        WriteImageInt16(image, ci::kSerialStoredOffset, 0);
        WriteImageInt16(image, ci::kSerialHighOffset, 0);
        WriteImageInt16(image, ci::kSerialLowOffset, 0);
    } else {
        // Split as unsigned bits: serial 70000 is 0x00011170, stored as high word 1 and low word
        // 4464.
        const auto bits = static_cast<std::uint32_t>(serial);
        WriteImageInt16(image, ci::kInitialConfigOffset, 0);
        WriteImageInt16(image, ci::kSerialStoredOffset, 1);
        WriteImageInt16(image, ci::kSerialHighOffset, static_cast<std::int16_t>(bits >> 16));
        WriteImageInt16(image, ci::kSerialLowOffset, static_cast<std::int16_t>(bits & 0xFFFF));
    }
    WriteImageUInt32(image, ci::kCustomisationCrcOffset, customisationCrc);
    WriteImageInt16(image, ci::kCustomisationVersionOffset, customisationVersion);
    WriteImageUInt32(image, ci::kCustomisationSizeOffset, customisationSize);
    WriteImageInt16(image, ci::kExtraWordOffset, extraWord);
}

bool ReadSetInitialConfigSetting()
{
    const QString name = QStringLiteral("SetInitialConfig");
    try {
        TRegistry reg;
        OpenAppUserKey(reg);
        return reg.ValueExists(name) && reg.ReadBool(name);
    } catch (const Exception&) {
        // Settings that cannot be read ask for nothing special.
        return false;
    }
}

void StoreConfigName(std::uint8_t* image, const std::string& fileName)
{
    // The whole field is cleared, so no tail of a longer earlier name is left behind the new one.
    std::memset(image + ci::kNameOffset, 0, ci::kNameBytes);
    const std::string title = ExtractFileTitle(fileName);
    // One byte is held back, so even a title that is cut short ends in a NUL.
    const std::size_t count = std::min<std::size_t>(title.size(), ci::kNameBytes - 1);
    std::memcpy(image + ci::kNameOffset, title.data(), count);
}

void MarkLoggedBeaconChannel(std::uint8_t* image, std::int16_t channelIndex)
{
    // Goes through all entries without stopping at a match, since the channel may be logged more
    // than once.
    for (std::int32_t entry = 0; entry < kLoggedChannelCount; ++entry) {
        // Entry 2, for example, starts 340 + 2 x 18 = 376 bytes into the logging part; its first
        // word is the channel, and the index goes into the word after it.
        const std::int32_t at = ci::kLoggingOffset + kLoggedChannelsOffset + entry * kLoggedRecordBytes;
        if (ReadImageInt16(image, at) == ci::kBeaconChannel)
            WriteImageInt16(image, at + 2, channelIndex);
    }
}

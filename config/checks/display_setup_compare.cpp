/*
 * Decides whether two display sections hold the same setup by comparing fields at fixed offsets,
 * so bytes that no comparison reads may differ. DisplaySetupEquals walks the section in offset
 * order: header channels, mode records, display record, condition block, final channel. Each mode
 * record is followed down through its page block to line lists and text lines, then through its
 * line group blocks. The functions keep no state, move both pointers by the same offset and stop
 * at the first difference.
 */
#include "config/checks/display_setup_compare.h"

#include "config/checks/condition_compare.h"
#include "config/checks/section_fields.h"

#include <cstdint>

using namespace section_fields;

namespace {

constexpr int kModeRecords = 3;
constexpr std::size_t kModeRecordsOffset = 56;
// The mode records end exactly here: 56 + 3 * 5700 = 17156. A change to their size or number moves
// this offset and those after it.
constexpr std::size_t kDisplayRecordOffset = 17156;
constexpr std::size_t kConditionBlockOffset = 17364;
constexpr std::size_t kFinalChannelOffset = 17840;
constexpr int kConditionLists = 4;
constexpr int kConditionsPerList = 4;

// Mode record
constexpr std::size_t kScaleRecord = 56;
constexpr std::size_t kPageBlock = 134;
constexpr std::size_t kLineGroupBlocks = 4804;
constexpr int kLineGroupBlockCount = 3;

// Page block
constexpr std::size_t kLineListStride = 192;
constexpr int kLineLists = 20;
// The count directly follows the last list, 20 * 192 = 3840. In the same way the four larger
// records from 3844 end at 3844 + 4 * 204 = 4660, where their own count is stored.
constexpr std::size_t kLineListCount = 3840;
constexpr std::size_t kLineListRecords = 3844;
constexpr std::size_t kLineListRecordSize = 204;
constexpr int kLineListRecordCapacity = 4;
constexpr std::size_t kLineListRecordCount = 4660;

// Line list and line group block
constexpr int kTextLines = 3;
// Three text lines of 62 bytes come first, so the count is at 3 * 62 = 186.
constexpr std::size_t kTextLineCount = 186;
constexpr std::size_t kLineGroupSize = 66;
constexpr int kLineGroups = 3;

bool HeaderEquals(const std::uint8_t* left, const std::uint8_t* right)
{
    // Four channel ids, at 0, 4, 8 and 12.
    for (std::size_t offset = 0; offset <= 12; offset += 4) {
        if (ChannelIdDiffers(left + offset, right + offset))
            return false;
    }
    return true;
}

bool ModeHeaderEquals(const std::uint8_t* left, const std::uint8_t* right)
{
    return WordRunEquals(left, right, 0, 18) && WordEquals(left, right, 28);
}

bool ScaleRecordEquals(const std::uint8_t* left, const std::uint8_t* right)
{
    return ChannelIdEquals(left, right) && WordRunEquals(left, right, 4, 16) && WordRunEquals(left, right, 18, 30)
        && WordRunEquals(left, right, 32, 36) && ChannelIdEquals(left + 38, right + 38)
        && WordRunEquals(left, right, 42, 46);
}

bool LineListRecordEquals(const std::uint8_t* left, const std::uint8_t* right)
{
    // The record begins with a line list of 188 bytes, but its own words start at 192, so bytes
    // 188 to 191 take no part.
    return DisplayLineListEquals(left, right) && WordEquals(left, right, 192) && WordEquals(left, right, 194)
        && ChannelIdEquals(left + 196, right + 196);
}

bool PageBlockEquals(const std::uint8_t* left, const std::uint8_t* right)
{
    return CountedRecordsEqual(left, right, kLineListCount, kLineLists, 0, kLineListStride, DisplayLineListEquals)
        && WordEquals(left, right, 3842)
        && CountedRecordsEqual(left, right, kLineListRecordCount, kLineListRecordCapacity, kLineListRecords,
                               kLineListRecordSize, LineListRecordEquals);
}

bool LineGroupEquals(const std::uint8_t* left, const std::uint8_t* right)
{
    return WordRunEquals(left, right, 0, 18) && WordRunEquals(left, right, 28, 34)
        && ChannelIdEquals(left + 36, right + 36);
}

bool DisplayRecordEquals(const std::uint8_t* left, const std::uint8_t* right)
{
    // Only the first words count; the rest of the 208 bytes before the condition block may differ.
    return WordRunEquals(left, right, 0, 6);
}

bool ConditionBlockEquals(const std::uint8_t* left, const std::uint8_t* right)
{
    for (int i = 0; i < kConditionLists; ++i) {
        // The stride is computed from the list capacity, so it must be the same capacity that is
        // passed to the comparison below.
        const std::size_t offset = ConditionListSize(kConditionsPerList) * static_cast<std::size_t>(i);
        if (ConditionListDiffers(left + offset, right + offset, kConditionsPerList))
            return false;
    }
    return true;
}

} // namespace

bool DisplayTextLineEquals(const void* a, const void* b)
{
    const std::uint8_t* left = Bytes(a);
    const std::uint8_t* right = Bytes(b);
    // The text takes the rest of the line, 62 - 30 = 32 bytes.
    return WordRunEquals(left, right, 0, 18) && WordEquals(left, right, 28)
        && TextEquals(left, right, 30, kDisplayTextLineSize - 30);
}

bool DisplayLineListEquals(const void* a, const void* b)
{
    return CountedRecordsEqual(Bytes(a), Bytes(b), kTextLineCount, kTextLines, 0, kDisplayTextLineSize,
                               DisplayTextLineEquals);
}

bool DisplayLineGroupBlockEquals(const void* a, const void* b)
{
    const std::uint8_t* left = Bytes(a);
    const std::uint8_t* right = Bytes(b);
    // The stored count must match as well, although it does not limit the loop below.
    if (!WordEquals(left, right, 198))
        return false;
    for (int i = 0; i < kLineGroups; ++i) {
        const std::size_t offset = kLineGroupSize * static_cast<std::size_t>(i);
        if (!LineGroupEquals(left + offset, right + offset))
            return false;
    }
    return true;
}

bool DisplayModeRecordEquals(const void* a, const void* b)
{
    const std::uint8_t* left = Bytes(a);
    const std::uint8_t* right = Bytes(b);
    if (!ModeHeaderEquals(left, right) || !ScaleRecordEquals(left + kScaleRecord, right + kScaleRecord)
        || !PageBlockEquals(left + kPageBlock, right + kPageBlock))
        return false;
    for (int i = 0; i < kLineGroupBlockCount; ++i) {
        // The last block starts at 4804 + 2 * 204 = 5212 and ends at 5416, where the closing word
        // of the mode record is read.
        const std::size_t offset = kLineGroupBlocks + kDisplayLineGroupBlockSize * static_cast<std::size_t>(i);
        if (!DisplayLineGroupBlockEquals(left + offset, right + offset))
            return false;
    }
    return WordEquals(left, right, 5416);
}

bool DisplaySetupEquals(const void* a, const void* b)
{
    const std::uint8_t* left = Bytes(a);
    const std::uint8_t* right = Bytes(b);
    if (!HeaderEquals(left, right))
        return false;
    for (int i = 0; i < kModeRecords; ++i) {
        // The third record, for example, starts at 56 + 2 * 5700 = 11456, which puts its page
        // block at 11590.
        const std::size_t offset = kModeRecordsOffset + kDisplayModeRecordSize * static_cast<std::size_t>(i);
        if (!DisplayModeRecordEquals(left + offset, right + offset))
            return false;
    }
    return DisplayRecordEquals(left + kDisplayRecordOffset, right + kDisplayRecordOffset)
        && ConditionBlockEquals(left + kConditionBlockOffset, right + kConditionBlockOffset)
        && ChannelIdEquals(left + kFinalChannelOffset, right + kFinalChannelOffset);
}

bool DisplaySetupDiffers(const void* a, const void* b)
{
    return !DisplaySetupEquals(a, b);
}

/*
 * Compares channel references, comparisons and condition lists field by field. Each Differs
 * function negates its Equals partner, so a change to the Equals side covers both.
 */
#include "config/checks/condition_compare.h"

#include "config/checks/section_fields.h"

using namespace section_fields;

bool ChannelIdEquals(const void* a, const void* b)
{
    return SignedWord(Bytes(a), 0) == SignedWord(Bytes(b), 0);
}

bool ChannelIdDiffers(const void* a, const void* b)
{
    return !ChannelIdEquals(a, b);
}

bool ComparisonEquals(const void* a, const void* b)
{
    const std::uint8_t* left = Bytes(a);
    const std::uint8_t* right = Bytes(b);
    return ChannelIdEquals(left, right) && ChannelIdEquals(left + 4, right + 4) && WordRunEquals(left, right, 8, 22);
}

bool ComparisonDiffers(const void* a, const void* b)
{
    return !ComparisonEquals(a, b);
}

bool ConditionListEquals(const void* a, const void* b, int capacity)
{
    // The count sits right behind the last record, at 4 * 28 = 112 for a capacity of 4, so both
    // lists must have been laid out with this capacity.
    return CountedRecordsEqual(Bytes(a), Bytes(b), kComparisonSize * static_cast<std::size_t>(capacity), capacity, 0,
                               kComparisonSize, ComparisonEquals);
}

bool ConditionListDiffers(const void* a, const void* b, int capacity)
{
    return !ConditionListEquals(a, b, capacity);
}

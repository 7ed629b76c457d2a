#include "config/checks/condition_compare.h"

#include "config/checks/section_fields.h"

using namespace section_fields;

namespace {

const std::uint8_t* Bytes(const void* record)
{
    return static_cast<const std::uint8_t*>(record);
}

} // namespace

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
    const std::uint8_t* left = Bytes(a);
    const std::uint8_t* right = Bytes(b);
    const std::size_t countOffset = kComparisonSize * static_cast<std::size_t>(capacity);
    const std::int16_t count = SignedWord(left, countOffset);
    if (count != SignedWord(right, countOffset))
        return false;
    const int used = UsedCount(count, capacity);
    for (int i = 0; i < used; ++i) {
        const std::size_t offset = kComparisonSize * static_cast<std::size_t>(i);
        if (!ComparisonEquals(left + offset, right + offset))
            return false;
    }
    return true;
}

bool ConditionListDiffers(const void* a, const void* b, int capacity)
{
    return !ConditionListEquals(a, b, capacity);
}

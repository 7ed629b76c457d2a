#pragma once

#include <cstddef>
#include <cstdint>

// Equality of the records the configuration sections share: channel
// references, comparison records and condition lists. Every test has its
// negation; the send path asks whether something differs.

constexpr std::size_t kComparisonSize = 28;

// Bytes of a condition list of `capacity` comparisons: the records, then the
// int16 count of used ones.
constexpr std::size_t ConditionListSize(int capacity)
{
    return kComparisonSize * static_cast<std::size_t>(capacity) + 2;
}

// Only the int16 channel ids at the two addresses; the X word is ignored.
bool ChannelIdEquals(const void* a, const void* b);
bool ChannelIdDiffers(const void* a, const void* b);

// The ids of both channel references and the words from the value to the
// reset delay; the channel X words and the spare bytes are ignored.
bool ComparisonEquals(const void* a, const void* b);
bool ComparisonDiffers(const void* a, const void* b);

// Equal counts and equal used records. A stored count above the capacity
// compares `capacity` records, a negative one none.
bool ConditionListEquals(const void* a, const void* b, int capacity);
bool ConditionListDiffers(const void* a, const void* b, int capacity);

#pragma once

#include <atomic>
#include <cstdint>

// Process-wide count that moves on every change to any channel dictionary
// and on every replacement of one. Code compiled against channel names and
// units keeps the count it was built at and is rebuilt once it has moved.
inline std::atomic<std::uint64_t>& ChannelListGenerationCounter()
{
    // Starts at 1 so that 0 can stand for "never compiled".
    static std::atomic<std::uint64_t> counter{1};
    return counter;
}

inline std::uint64_t GetChannelListGeneration()
{
    return ChannelListGenerationCounter().load(std::memory_order_relaxed);
}

// Called by every operation that changes or replaces a channel list.
inline void BumpChannelListGeneration()
{
    ChannelListGenerationCounter().fetch_add(1, std::memory_order_relaxed);
}

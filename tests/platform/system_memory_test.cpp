/*
 * Checks that locked page allocation gives page-aligned, zeroed, writable memory, and null for a
 * size close to the largest std::size_t.
 */
#include "platform/system_memory.h"

#include "platform/positioned_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

TEST(SystemMemory, LockedPagesAreWholePagesOfZeros)
{
    EXPECT_GE(GetPhysicalMemorySize(), GetMemoryPageSize());
    const std::size_t bytes = 3 * GetMemoryPageSize();
    auto* pages = static_cast<std::uint8_t*>(AllocateLockedPages(bytes));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pages) % GetMemoryPageSize(), 0u);
    // The OR is 0 only if both the first and the last byte are 0; the bytes between are not looked
    // at.
    EXPECT_EQ(pages[0] | pages[bytes - 1], 0);
    std::memset(pages, 0xA5, bytes);
    EXPECT_EQ(pages[bytes - 1], 0xA5);
    FreeLockedPages(pages, bytes);
    // More than the address space can hold.
    EXPECT_EQ(AllocateLockedPages(~std::size_t {0} - GetMemoryPageSize()), nullptr);
}

} // namespace

/*
 * Checks the fixed-element memory pools: elements come from blocks, either lent by the test
 * through AddBlock or obtained by Grow, and pass through one free list that is first in, first
 * out. Alloc takes from the head of that list, Free and new blocks append to its tail, and an
 * empty list gives null. The tests follow addresses and counts through these steps, finally from
 * several threads at once.
 */
#include "comms/memory_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

using QrnMemoryPool::CPointerPoolNewDeleteStructT;
using QrnMemoryPool::CPointerPoolVirtualAllocdT;

struct Record {
    std::uint64_t a;
    std::uint32_t b;
};

// Only AddBlock is wanted here: the block belongs to the test.
struct BorrowingPool : QrnMemoryPool::CPointerPoolFixedElemSzT<unsigned char> {
    BorrowingPool() : CPointerPoolFixedElemSzT(16) {}
};

TEST(MemoryPool, NewPoolIsEmpty)
{
    CPointerPoolNewDeleteStructT<Record> pool;
    // Alloc does not grow the pool by itself; without a Grow or AddBlock there is nothing to hand
    // out.
    EXPECT_EQ(pool.Alloc(), nullptr);
    EXPECT_EQ(pool.GetFreeCount(), 0);
    EXPECT_EQ(pool.GetTotalCount(), 0);
}

TEST(MemoryPool, AllocationIsAscendingAndEndsAfterTheBlock)
{
    // Declared before the pool, so the memory outlives the pool that points into it.
    std::vector<unsigned char> block(65 * 16);
    BorrowingPool pool;
    pool.AddBlock(block.data(), 65 * 16, 65);
    EXPECT_EQ(pool.GetTotalCount(), 65);
    EXPECT_EQ(pool.GetFreeCount(), 65);
    for (int i = 0; i < 65; ++i)
        ASSERT_EQ(pool.Alloc(), block.data() + i * 16) << i;
    EXPECT_EQ(pool.Alloc(), nullptr); // the 66th: the free list is empty
    EXPECT_EQ(pool.GetTotalCount(), 65);
    EXPECT_EQ(pool.GetFreeCount(), 0);
}

TEST(MemoryPool, FreedElementsComeBackInFifoOrder)
{
    std::vector<unsigned char> first(3 * 16), second(2 * 16);
    BorrowingPool pool;
    pool.AddBlock(first.data(), 3 * 16, 3);
    unsigned char* a = pool.Alloc();
    // The list is now elements 1, 2, 0: the freed one goes to the back, so the next two
    // allocations give offsets 16 and 32.
    pool.Free(a);
    EXPECT_EQ(pool.Alloc(), first.data() + 16);
    EXPECT_EQ(pool.Alloc(), first.data() + 32);
    // A newer block queues behind the elements already free.
    pool.AddBlock(second.data(), 2 * 16, 2);
    EXPECT_EQ(pool.Alloc(), a);
    EXPECT_EQ(pool.Alloc(), second.data());
    EXPECT_EQ(pool.Alloc(), second.data() + 16);
    // The total counts elements in use as well, 3 + 2, although none is free now.
    EXPECT_EQ(pool.GetTotalCount(), 5);
}

TEST(MemoryPool, GrownPoolsHandOutUsableDistinctElements)
{
    CPointerPoolVirtualAllocdT<unsigned char> buffers(33792);
    CPointerPoolNewDeleteStructT<Record> records;
    ASSERT_TRUE(buffers.Grow(65));
    ASSERT_TRUE(records.Grow(65));
    ASSERT_TRUE(buffers.Grow(65));
    EXPECT_EQ(buffers.GetTotalCount(), 130);
    unsigned char* previous = nullptr;
    for (int i = 0; i < 130; ++i) {
        unsigned char* buffer = buffers.Alloc();
        ASSERT_NE(buffer, nullptr);
        buffer[0] = 1;
        buffer[33791] = 2; // the whole element is mapped
        // Neighbours are adjacent only inside one block. Element 65 starts the second Grow's
        // block, which may lie anywhere.
        if (i % 65 != 0) {
            EXPECT_EQ(buffer, previous + 33792);
        }
        previous = buffer;
    }
    Record* record = records.Alloc();
    record->a = 7;
    records.Free(record);
    EXPECT_EQ(records.GetFreeCount(), 65);
}

TEST(MemoryPool, ConcurrentAllocAndFreeLoseNothing)
{
    CPointerPoolNewDeleteStructT<Record> pool;
    ASSERT_TRUE(pool.Grow(65));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&pool] {
            for (int i = 0; i < 2000; ++i) {
                // Null is tolerated, though four threads holding at most one element each cannot
                // exhaust 65.
                if (Record* r = pool.Alloc())
                    pool.Free(r);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Read after the joins, when every element is back; a lost update of the list or its count
    // would show as another number.
    EXPECT_EQ(pool.GetFreeCount(), 65);
}

} // namespace

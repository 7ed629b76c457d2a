#pragma once

// Free lists of equal-size elements for hot paths that must not go to the
// heap. Memory enters in whole blocks and leaves only with the pool. Every
// operation holds the pool's own lock and calls nothing outside the pool
// while holding it, so the pools of one owner never nest their locks.

#include "platform/system_memory.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace QrnMemoryPool {

template <typename T>
class CPointerPoolT {
public:
    CPointerPoolT() = default;
    CPointerPoolT(const CPointerPoolT&) = delete;
    CPointerPoolT& operator=(const CPointerPoolT&) = delete;

    // The oldest free element, or null; never adds memory.
    T* Alloc()
    {
        std::lock_guard<std::mutex> hold(*m_lock);
        if (m_free.empty())
            return nullptr;
        T* element = m_free.front();
        m_free.pop_front();
        return element;
    }
    // Behind every element already free; checks nothing.
    void Free(T* element)
    {
        std::lock_guard<std::mutex> hold(*m_lock);
        m_free.push_back(element);
    }
    int GetFreeCount() const
    {
        std::lock_guard<std::mutex> hold(*m_lock);
        return static_cast<int>(m_free.size());
    }
    int GetTotalCount() const
    {
        std::lock_guard<std::mutex> hold(*m_lock);
        return m_totalCount;
    }

protected:
    ~CPointerPoolT() = default;

    std::int32_t m_totalCount = 0;
    std::deque<T*> m_free;
    std::unique_ptr<std::mutex> m_lock = std::make_unique<std::mutex>();
};

template <typename T>
class CPointerPoolFixedElemSzT : public CPointerPoolT<T> {
public:
    struct CBlock {
        void* start;
        std::uint32_t bytes;
    };

    explicit CPointerPoolFixedElemSzT(std::uint32_t elementSize) : m_elementSize(elementSize) {}

    // Takes ownership of a block holding count elements; they join the free
    // list behind the older free ones, in ascending address order.
    void AddBlock(void* start, std::uint32_t bytes, std::uint32_t count)
    {
        std::lock_guard<std::mutex> hold(*this->m_lock);
        m_blocks.push_back({start, bytes});
        this->m_totalCount += static_cast<std::int32_t>(count);
        auto* base = static_cast<unsigned char*>(start);
        for (std::uint32_t i = 0; i < count; ++i)
            this->m_free.push_back(reinterpret_cast<T*>(base + std::size_t(i) * m_elementSize));
    }
    std::uint32_t ElementSize() const { return m_elementSize; }

protected:
    ~CPointerPoolFixedElemSzT() = default;

    std::uint32_t m_elementSize;
    std::vector<CBlock> m_blocks;
};

// Blocks from array new.
template <typename T>
class CPointerPoolNewDeleteT : public CPointerPoolFixedElemSzT<T> {
public:
    using CPointerPoolFixedElemSzT<T>::CPointerPoolFixedElemSzT;
    ~CPointerPoolNewDeleteT()
    {
        for (const auto& block : this->m_blocks)
            delete[] static_cast<unsigned char*>(block.start);
    }

    bool Grow(std::uint32_t count)
    {
        const std::uint32_t bytes = count * this->m_elementSize;
        auto* block = new (std::nothrow) unsigned char[bytes];
        if (!block)
            return false;
        this->AddBlock(block, bytes, count);
        return true;
    }
};

// Raw elements of the size of T: nothing is constructed in them.
template <typename T>
class CPointerPoolNewDeleteStructT : public CPointerPoolNewDeleteT<T> {
public:
    CPointerPoolNewDeleteStructT() : CPointerPoolNewDeleteT<T>(sizeof(T)) {}
};

template <typename T>
class CPointerPoolVirtualAllocdT;

// Byte buffers in mapped pages, locked into memory where the system allows
// it (a refused lock leaves them pageable).
template <>
class CPointerPoolVirtualAllocdT<unsigned char> : public CPointerPoolFixedElemSzT<unsigned char> {
public:
    using CPointerPoolFixedElemSzT<unsigned char>::CPointerPoolFixedElemSzT;
    ~CPointerPoolVirtualAllocdT()
    {
        for (const auto& block : m_blocks)
            FreeLockedPages(block.start, block.bytes);
    }

    bool Grow(std::uint32_t count)
    {
        const std::uint32_t bytes = count * m_elementSize;
        void* block = AllocateLockedPages(bytes);
        if (!block)
            return false;
        AddBlock(block, bytes, count);
        return true;
    }
};

} // namespace QrnMemoryPool

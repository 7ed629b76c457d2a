/*
 * Asks the system for memory figures and pages, and tunes the glibc heap's thresholds for the
 * whole process.
 */
#include "platform/system_memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

std::uint64_t GetPhysicalMemorySize()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long size = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || size <= 0)
        return 0;
    // Widened before multiplying: 2097152 pages of 4096 bytes make 8 GiB, beyond 32 bits.
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size);
}

void* AllocateLockedPages(std::size_t bytes)
{
    void* start = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap signals failure with MAP_FAILED, which is not null.
    if (start == MAP_FAILED)
        return nullptr;
    ::mlock(start, bytes);
    return start;
}

void FreeLockedPages(void* start, std::size_t bytes)
{
    ::munlock(start, bytes);
    ::munmap(start, bytes);
}

void KeepFreedHeapMemory()
{
    constexpr int kMapped = 32 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kMapped);
    // Twice the mapping threshold: 64 MB.
    mallopt(M_TRIM_THRESHOLD, 2 * kMapped);
}

void ReturnFreedHeapMemory()
{
    ::malloc_trim(0);
}

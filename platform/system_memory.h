#pragma once

#include <cstddef>
#include <cstdint>

// The machine's memory as the system hands it out.

// Total physical memory; 0 when it cannot be asked.
std::uint64_t GetPhysicalMemorySize();

// Read-write pages at an address of the system's choice, locked into
// physical memory where the system allows it (a refused lock leaves them
// pageable); null when they cannot be had.
void* AllocateLockedPages(std::size_t bytes);
// Unlocks and returns pages AllocateLockedPages gave.
void FreeLockedPages(void* start, std::size_t bytes);

// The heap keeps what the process frees for its next use, as the allocator
// sets itself on its own once it has freed its first buffer of 32 MB: blocks
// below that come from the heap, and up to 64 MB freed at its end stay there.
// Until then every block of 128 kB or more is mapped and faulted in afresh,
// and so is the heap's end whenever nothing lasting lies above it: each Get's
// image buffers, some 800 kB, went back to the system and came again.
void KeepFreedHeapMemory();
// Gives the system back what the heap holds freed so far: the start-up's
// passing buffers (files read, lists copied, pictures drawn), which the
// kept heap would otherwise hold for as long as the program runs. What is
// freed afterwards is kept again as before.
void ReturnFreedHeapMemory();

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

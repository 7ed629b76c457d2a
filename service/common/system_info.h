#pragma once

#include <cstdint>

namespace qrn {

// The system version the helpers answer for; the service reports 10.0.
struct OsVersion {
    unsigned major = 10;
    unsigned minor = 0;
};

bool IsVistaOrLater(OsVersion version = {});
// Exactly major 6 with at least the given minor: a later major is false.
bool IsWin7OrLaterV6(OsVersion version = {});
bool IsWin8OrLaterV6(OsVersion version = {});

// Processors the machine has online, at least 1.
unsigned GetProcessorCount();
// The low 32 bits of the process's address-space limit; 0 when it cannot be read.
std::uint32_t GetTotalVirtualMemory();

// a x b / c over 64 bits; c must not be 0.
std::uint64_t MulDiv64(std::uint32_t a, std::uint32_t b, std::uint32_t c);
std::uint64_t NetworkToHost64(std::uint64_t value);
std::uint64_t HostToNetwork64(std::uint64_t value);

} // namespace qrn

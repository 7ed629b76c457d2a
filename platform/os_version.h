#pragma once

#include <cstdint>

// The running system's version, in the record the program's version checks
// read (the layout of the system version query: 276 bytes).

inline constexpr std::uint32_t VER_PLATFORM_WIN32s = 0;
inline constexpr std::uint32_t VER_PLATFORM_WIN32_WINDOWS = 1;
// The family with pipes, process control and everything else the program
// needs: the family every system this program runs on belongs to.
inline constexpr std::uint32_t VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOW {
    std::uint32_t dwOSVersionInfoSize;
    std::uint32_t dwMajorVersion;
    std::uint32_t dwMinorVersion;
    std::uint32_t dwBuildNumber;
    std::uint32_t dwPlatformId;
    char16_t szCSDVersion[128]; // NUL-ended: the system's name, release and build text
};
static_assert(sizeof(OSVERSIONINFOW) == 276);

// Fills the record from the kernel's identification (uname): major, minor and
// build are the first three numbers of the release ("6.1.0-18-amd64" gives 6,
// 1, 0). False, leaving the record as it was, when the size field is not 276
// or the system cannot be asked.
bool GetVersionEx(OSVERSIONINFOW& info);

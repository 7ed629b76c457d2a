#pragma once

#include "platform/os_version.h"

#include <cstdint>

// The running system's version as the program's version checks ask for it.
class OSVersionInfoC {
public:
    OSVersionInfoC();
    virtual ~OSVersionInfoC() = default;
    OSVersionInfoC(const OSVersionInfoC&) = delete;
    OSVersionInfoC& operator=(const OSVersionInfoC&) = delete;

    // True for the system family the program needs (platform id 2).
    bool IsWinNT() const { return m_platformId == VER_PLATFORM_WIN32_NT; }
    std::uint32_t GetMajorVersion() const { return m_majorVersion; }
    std::uint32_t GetMinorVersion() const { return m_minorVersion; }
    std::uint32_t GetPlatformId() const { return m_platformId; }
    // The record as the system filled it; all zero (but its size) when it could not be asked.
    const OSVERSIONINFOW& Record() const { return m_record; }

private:
    OSVERSIONINFOW m_record;
    std::uint32_t m_majorVersion = 0;
    std::uint32_t m_minorVersion = 0;
    std::uint32_t m_platformId = 0;
};

// The process's one OSVersionInfoC, made on first use.
const OSVersionInfoC& GetOSVersionInfo();

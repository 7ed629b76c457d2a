/*
 * Asks the system for its version once, on first use, and hands out that same record afterwards.
 */
#include "foundation/os_version_info.h"

OSVersionInfoC::OSVersionInfoC()
    : m_record{}
{
    m_record.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    GetVersionEx(m_record);
    m_majorVersion = m_record.dwMajorVersion;
    m_minorVersion = m_record.dwMinorVersion;
    m_platformId = m_record.dwPlatformId;
}

const OSVersionInfoC& GetOSVersionInfo()
{
    static const OSVersionInfoC info;
    return info;
}

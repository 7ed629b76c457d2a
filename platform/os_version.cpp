#include "platform/os_version.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <string>

#include <sys/utsname.h>

namespace {

// The leading decimal number of the text, 0 when it has none (or it does not fit).
std::uint32_t LeadingNumber(const QString& text)
{
    qsizetype digits = 0;
    while (digits < text.size() && text[digits].isDigit())
        ++digits;
    bool ok = false;
    const std::uint32_t value = text.left(digits).toUInt(&ok);
    return ok ? value : 0;
}

} // namespace

bool GetVersionEx(OSVERSIONINFOW& info)
{
    if (info.dwOSVersionInfoSize != sizeof(OSVERSIONINFOW))
        return false;
    utsname names{};
    if (uname(&names) != 0)
        return false;

    const QString release = QString::fromLocal8Bit(names.release);
    const QStringList parts = release.split(QLatin1Char('.'));
    info.dwMajorVersion = parts.size() > 0 ? LeadingNumber(parts[0]) : 0;
    info.dwMinorVersion = parts.size() > 1 ? LeadingNumber(parts[1]) : 0;
    info.dwBuildNumber = parts.size() > 2 ? LeadingNumber(parts[2]) : 0;
    info.dwPlatformId = VER_PLATFORM_WIN32_NT;

    const QString text = QString::fromLocal8Bit(names.sysname) + QLatin1Char(' ') + release
                         + QLatin1Char(' ') + QString::fromLocal8Bit(names.version);
    const std::u16string wide = text.toStdU16String();
    const std::size_t room = std::size(info.szCSDVersion) - 1;
    const std::size_t length = std::min(wide.size(), room);
    std::fill(std::begin(info.szCSDVersion), std::end(info.szCSDVersion), u'\0');
    std::copy_n(wide.begin(), length, info.szCSDVersion);
    return true;
}

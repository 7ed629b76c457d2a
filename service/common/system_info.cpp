#include "service/common/system_info.h"

#include <endian.h>
#include <sys/resource.h>
#include <unistd.h>

namespace qrn {

bool IsVistaOrLater(OsVersion version)
{
    return version.major >= 6;
}

bool IsWin7OrLaterV6(OsVersion version)
{
    return version.major == 6 && version.minor >= 1;
}

bool IsWin8OrLaterV6(OsVersion version)
{
    return version.major == 6 && version.minor >= 2;
}

unsigned GetProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? unsigned(count) : 1;
}

std::uint32_t GetTotalVirtualMemory()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0)
        return 0;
    return std::uint32_t(limit.rlim_cur);
}

std::uint64_t MulDiv64(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    return std::uint64_t(a) * b / c;
}

std::uint64_t NetworkToHost64(std::uint64_t value)
{
    return be64toh(value);
}

std::uint64_t HostToNetwork64(std::uint64_t value)
{
    return htobe64(value);
}

} // namespace qrn

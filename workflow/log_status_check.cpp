#include "workflow/log_status_check.h"

#include <utility>

namespace {

LogStatusCheck& Installed()
{
    static LogStatusCheck check;
    return check;
}

} // namespace

LogStatusCheck SetLogStatusCheck(LogStatusCheck check)
{
    return std::exchange(Installed(), std::move(check));
}

bool LoggerHasRetrievableData(const std::uint8_t* status)
{
    return Installed() ? Installed()(status) : true;
}

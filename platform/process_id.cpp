#include "platform/process_id.h"

#include <cerrno>
#include <signal.h>
#include <unistd.h>

std::uint32_t CurrentProcessId()
{
    return static_cast<std::uint32_t>(::getpid());
}

std::uint32_t CurrentUserId()
{
    return static_cast<std::uint32_t>(::geteuid());
}

bool ProcessIsRunning(std::uint32_t id)
{
    if (id == 0 || id > static_cast<std::uint32_t>(INT32_MAX))
        return false;
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

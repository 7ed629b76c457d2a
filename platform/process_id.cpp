#include "platform/process_id.h"

#include <unistd.h>

std::uint32_t CurrentProcessId()
{
    return static_cast<std::uint32_t>(::getpid());
}

#pragma once

#include <cstdint>
#include <unistd.h>

namespace qrn {

// The calling thread's id as the system numbers threads; never 0.
inline std::uint32_t CurrentThreadId()
{
    return std::uint32_t(::gettid());
}

} // namespace qrn

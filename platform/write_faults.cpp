/*
 * Holds one process-wide pointer, swapped atomically so the caller can reinstate the previous one.
 */
#include "platform/write_faults.h"

#include <atomic>

namespace {

std::atomic<IWriteFaults*> g_faults {nullptr};

} // namespace

IWriteFaults* SetWriteFaults(IWriteFaults* faults)
{
    return g_faults.exchange(faults);
}

IWriteFaults* GetWriteFaults()
{
    return g_faults.load();
}

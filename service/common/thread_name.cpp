#include "service/common/thread_name.h"

#include <cstring>

namespace qrn {

void SetThreadName(pthread_t thread, const char* name)
{
    if (!name)
        return;
    char cut[16] = {};
    std::strncpy(cut, name, sizeof cut - 1);
    pthread_setname_np(thread, cut);
}

void SetCurrentThreadName(const char* name)
{
    SetThreadName(pthread_self(), name);
}

} // namespace qrn

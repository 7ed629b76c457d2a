/*
 * Counts the threads of this process by comparing the comm entry of each task under
 * /proc/self/task with the wanted name, and gives -1 when that directory cannot be opened.
 */
#include "tests/service/gw/thread_names.h"

#include <dirent.h>

#include <fstream>

namespace qrntest {

int CountThreadsNamed(const std::string& name)
{
    int count = 0;
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return -1;
    while (const dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string seen;
        std::getline(comm, seen);
        count += seen == name;
    }
    ::closedir(tasks);
    return count;
}

} // namespace qrntest

#pragma once

#include <string>

namespace qrntest {

// Threads of this process whose system name (15 bytes at most) is the name.
int CountThreadsNamed(const std::string& name);

} // namespace qrntest

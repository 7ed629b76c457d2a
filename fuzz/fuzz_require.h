#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzzing {

// A promise the code under test broke: said, then the run ends so the
// fuzzer keeps the input.
inline void Require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

} // namespace fuzzing

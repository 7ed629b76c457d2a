#pragma once

#include <chrono>
#include <functional>

namespace qrntest {

// Serves the test's events until the condition holds or the bound runs out;
// the tests wait on this, never by sleeping.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound = std::chrono::seconds(10));

} // namespace qrntest

#pragma once

#include <cstdint>
#include <set>

// An ordered set of signed 16-bit channel identifiers.
using IdentSet = std::set<std::int16_t>;

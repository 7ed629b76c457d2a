#pragma once

#include <cstdint>
#include <functional>

// Whether the logger holds logged data that a retrieval would fetch, judged
// from its 180-byte log status block as read swapped from memory area 23.
// The logging subsystem knows the block and installs its judgement at start.
using LogStatusCheck = std::function<bool(const std::uint8_t* status)>;

// Returns the check replaced; an empty one brings back the default.
LogStatusCheck SetLogStatusCheck(LogStatusCheck check);
// Without an installed check the logger counts as holding data, so that the
// user is warned rather than losing it unasked.
bool LoggerHasRetrievableData(const std::uint8_t* status);

constexpr int kLogStatusBytes = 180;

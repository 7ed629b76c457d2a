#pragma once

#include <string>
#include <utility>

class CMathsFunction;

// Upper-case function name and its descriptor.
using CStrFuncPair_t = std::pair<std::string, const CMathsFunction*>;

inline constexpr int kBuiltInFunctionCount = 31;

// The built-in maths functions, filled during static initialisation. The
// pointers do not own: the function manager takes the descriptors over.
extern CStrFuncPair_t BuiltInFunctionPairs[kBuiltInFunctionCount];

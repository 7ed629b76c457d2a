#pragma once

#include "maths/compile_math_expressions.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

class CDeviceConfig;

// The number of code words the expression compiles to, from its cache while
// that holds code; 0 when it does not compile.
template <typename Dev>
std::int32_t GetInstructionCount(CMathExpressionExt<Dev>& expression, CDeviceConfig* configuration)
{
    std::vector<std::int16_t> code;
    std::list<std::string> messages;
    if (!CompileMathExpressions(expression, configuration, code, messages) || !messages.empty())
        return 0;
    return static_cast<std::int32_t>(code.size());
}

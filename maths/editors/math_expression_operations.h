#pragma once

#include "channels/dictionary/channel_list.h"
#include "device/device_config.h"
#include "foundation/string_utils.h"
#include "maths/compile_math_expressions.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

// What the maths list and the expression editor ask of one expression.

// The number of code words the expression compiles to, cached in it once it
// compiles; 0 when it does not compile.
template <typename Dev>
std::int32_t GetInstructionCount(CMathExpressionExt<Dev>& expression, CDeviceConfig* configuration)
{
    if (expression.CodeLength < 0 && configuration != nullptr) {
        std::vector<std::int16_t> code;
        std::list<std::string> messages;
        CompileMathExpressions(expression, configuration, code, messages);
    }
    return expression.CodeLength < 0 ? 0 : expression.CodeLength;
}

// The output channel's name, cached in the expression.
template <typename Dev>
const std::string& GetOutputChannelName(CMathExpressionExt<Dev>& expression, CDeviceConfig* configuration)
{
    if (expression.OutputChannelName.empty() && configuration != nullptr)
        expression.OutputChannelName = configuration->GetChannelList()->GetChannelName(
            expression.OutputChannel.ID, "Channel Not Found", "Channel Not Found");
    return expression.OutputChannelName;
}

// The text on one line.
template <typename Dev>
std::string GetDisplayText(const CMathExpressionExt<Dev>& expression)
{
    return ReplaceLineBreaks(expression.Text, std::string());
}

template <typename Dev>
bool CompilesCleanly(CMathExpressionExt<Dev>& expression, CDeviceConfig* configuration)
{
    if (configuration == nullptr || expression.Text.empty() || expression.OutputChannel.ID < 1)
        return false;
    std::vector<std::int16_t> code;
    std::list<std::string> messages;
    return CompileMathExpressions(expression, configuration, code, messages) && messages.empty();
}

#pragma once

#include "channels/channel_list_generation.h"
#include "maths/math_expression.h"
#include "maths/maths_compiler.h"

#include <list>
#include <string>
#include <vector>

class CDeviceConfig;

// The output channel's units through the configuration's dictionary; false
// for an id of 0 or below (units untouched) or one it does not list.
template <typename Dev>
bool GetOutputChannelUnits(const CMathExpression<Dev>& expression, CDeviceConfig* configuration,
                           DisplayUnits& units)
{
    if (expression.OutputChannel.ID <= 0)
        return false;
    return GetChannelBaseUnits(configuration, expression.OutputChannel.ID, units);
}

template <typename Dev>
void FillCompilationArgs(CMathExpression<Dev>& expression, const DisplayUnits& outputUnits,
                         CArgsForCompilation<Dev>& args)
{
    args.OutputChannel = expression.OutputChannel;
    args.OutputUnits = outputUnits;
    args.Text = expression.Text;
    args.ResultantUnits = expression.GetResultantUnits();
}

// Compiles the expression and, when nothing at all was reported, keeps the
// code in it together with the dictionary generation it was built at.
template <typename Dev>
bool CompileAndStoreMathExpression(CMathExpression<Dev>& expression, CDeviceConfig* configuration,
                                   CArgsForCompilation<Dev>& args)
{
    DisplayUnits outputUnits(22, 0, 0, -1);
    if (configuration == nullptr || !GetOutputChannelUnits(expression, configuration, outputUnits))
        return false;
    FillCompilationArgs(expression, outputUnits, args);
    const std::uint64_t generation = GetChannelListGeneration();
    const bool ok = RunMathsExpressionCompiler(configuration, args);
    if (ok && args.Messages != nullptr && args.Messages->empty() && args.Code != nullptr) {
        expression.Code = *args.Code;
        expression.CodeLength = static_cast<std::int32_t>(expression.Code.size());
        expression.CodeGeneration = generation;
    }
    return ok;
}

// Takes the stored code while it was compiled against the dictionary as it
// stands; compiles again otherwise.
template <typename Dev>
bool CompileMathExpressionIfNeeded(CMathExpression<Dev>& expression, CDeviceConfig* configuration,
                                   CArgsForCompilation<Dev>& args)
{
    if (!expression.Code.empty() && expression.CodeGeneration != GetChannelListGeneration())
        expression.Invalidate();
    if (expression.Code.empty())
        return CompileAndStoreMathExpression(expression, configuration, args);

    DisplayUnits outputUnits(22, 0, 0, -1);
    if (!GetOutputChannelUnits(expression, configuration, outputUnits))
        return false;
    FillCompilationArgs(expression, outputUnits, args);
    if (args.Code != nullptr)
        *args.Code = expression.Code;
    return true;
}

// The configuration's entry: the code of one expression, compiled now or
// taken from the expression.
template <typename Dev>
bool CompileMathExpressions(CMathExpression<Dev>& expression, CDeviceConfig* configuration,
                            std::vector<std::int16_t>& code, std::list<std::string>& messages)
{
    CArgsForCompilation<Dev> args;
    args.Code = &code;
    args.Messages = &messages;
    if (configuration == nullptr)
        return false;
    return CompileMathExpressionIfNeeded(expression, configuration, args);
}

#pragma once

#include "maths/compile_math_expressions.h"
#include "maths/maths_code.h"
#include "maths/maths_data_filler.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

// One step of the advanced maths fill: compiles the expression and appends
// its words behind the code already written, or collects its texts in front
// of the fill's error list. Later expressions are filled all the same.
template <typename Dev>
void FillExpressionCode(CAdvancedMathsFillState& state, CMathExpression<Dev>& expression)
{
    std::vector<std::int16_t> code;
    std::list<std::string> errors;
    if (CompileMathExpressions(expression, state.configuration, code, errors)) {
        for (const std::int16_t word : code)
            EmitCodeWord(state, word);
        return;
    }
    if (state.errors != nullptr)
        state.errors->splice(state.errors->begin(), errors);
    if (state.success != nullptr)
        *state.success = false;
}

// Clears the advanced maths area (kAdvancedMathsAreaBytes bytes) and lays the
// code of every expression into its code block, first to last; false when an
// expression failed or the block ran full.
template <typename Dev, typename ExpressionList>
bool FillAdvancedMathsArea(std::uint8_t* area, CDeviceConfig* configuration, ExpressionList& expressions,
                           std::list<std::string>& errors)
{
    CAdvancedMathsDataFiller filler(area);
    bool success = true;
    CAdvancedMathsFillState state;
    state.filler = &filler;
    state.success = &success;
    state.configuration = configuration;
    state.errors = &errors;
    for (CMathExpression<Dev>& expression : expressions)
        FillExpressionCode<Dev>(state, expression);
    return success;
}

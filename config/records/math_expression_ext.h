#pragma once

// The advanced maths records of a configuration document and their text form
// in the configuration file. The record class family itself lives with the
// maths compiler; this header adds the list type and its readers and writers.

#include "config/records/math_expression_text.h"
#include "maths/math_expression.h"

#include <istream>
#include <list>
#include <ostream>

template <typename Dev>
using MathExpressionExtList = std::list<CMathExpressionExt<Dev>>;

// The records of a version-100 block before they enter a document.
template <typename Dev>
using MathExpressionList = std::list<CMathExpression<Dev>>;

// Current text form (block versions 101 and up): every record carries the
// decimal exponent of its units. The list readers append what they read, and
// nothing when they raise (see ReadMathExpressionFields for the errors).
template <typename Dev>
void WriteMathExpressionList(std::ostream& stream, const MathExpressionExtList<Dev>& list);
template <typename Dev>
void ReadMathExpressionList(std::istream& stream, MathExpressionExtList<Dev>& list);
template <typename Dev>
void ReadMathExpression(std::istream& stream, CMathExpression<Dev>& expression);

// Block version 100: no exponent line, the units' decimal exponent is 0.
template <typename Dev>
void ReadOldMathExpressionList(std::istream& stream, MathExpressionList<Dev>& list);
template <typename Dev>
void ReadOldMathExpression(std::istream& stream, CMathExpression<Dev>& expression);

// ---- definitions ----

template <typename Dev>
void WriteMathExpressionList(std::ostream& stream, const MathExpressionExtList<Dev>& list)
{
    WriteMathExpressionCount(stream, list.size());
    for (const CMathExpressionExt<Dev>& expression : list)
        WriteMathExpressionFields(stream, expression.Text, expression.OutputChannel.ID,
                                  expression.GetResultantUnits());
}

template <typename Dev>
void ReadMathExpression(std::istream& stream, CMathExpression<Dev>& expression)
{
    CMathExpressionFields fields = ReadMathExpressionFields(stream, EMathExpressionText::Current);
    expression.SetExpression(fields.Expression);
    expression.SetOutputChannel(fields.OutputChannel);
    expression.SetUnits(fields.Units);
    expression.Invalidate();
}

template <typename Dev>
void ReadOldMathExpression(std::istream& stream, CMathExpression<Dev>& expression)
{
    CMathExpressionFields fields = ReadMathExpressionFields(stream, EMathExpressionText::Version100);
    expression.SetExpression(fields.Expression);
    expression.OutputChannel.ID = fields.OutputChannel;
    expression.SetUnits(fields.Units);
    expression.Invalidate();
}

namespace mathexpressiontext {

// Reads the records into a list of their own first, so a text that fails
// part way adds nothing to the caller's list.
template <typename Record, typename ReadOne>
void ReadList(std::istream& stream, std::list<Record>& list, ReadOne readOne)
{
    const std::int32_t count = ReadMathExpressionCount(stream);
    std::list<Record> read;
    for (std::int32_t i = 0; i < count; ++i) {
        Record expression;
        readOne(stream, expression);
        SkipMathExpressionLine(stream);
        read.push_back(expression);
    }
    list.splice(list.end(), read);
}

} // namespace mathexpressiontext

template <typename Dev>
void ReadMathExpressionList(std::istream& stream, MathExpressionExtList<Dev>& list)
{
    mathexpressiontext::ReadList(stream, list, [](std::istream& in, CMathExpressionExt<Dev>& expression) {
        ReadMathExpression<Dev>(in, expression);
    });
}

template <typename Dev>
void ReadOldMathExpressionList(std::istream& stream, MathExpressionList<Dev>& list)
{
    mathexpressiontext::ReadList(stream, list, [](std::istream& in, CMathExpression<Dev>& expression) {
        ReadOldMathExpression<Dev>(in, expression);
    });
}

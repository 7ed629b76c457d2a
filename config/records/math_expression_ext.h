#pragma once

// The advanced maths records of a configuration document and their text form
// in the configuration file. The record class family itself lives with the
// maths compiler; this header adds the list type and its readers and writers.

#include "maths/math_expression.h"

#include <istream>
#include <list>
#include <ostream>

template <typename Dev>
using MathExpressionExtList = std::list<CMathExpressionExt<Dev>>;

template <typename Dev>
using MathExpressionList = std::list<CMathExpression<Dev>>;

// Current text form (block versions 101 and up): every record carries the
// decimal exponent of its units.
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

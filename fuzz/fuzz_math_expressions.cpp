// Maths expression lists of configuration files, in the current text form and
// in the older one, read from outside bytes. A refused text adds nothing to
// the list; an accepted one, written again in the current form, reads back to
// the same records and writes to the same text.
#include "config/records/math_expression_ext.h"
#include "device/kvr/dev_wft.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <list>
#include <sstream>
#include <string>

namespace {

using Expression = CMathExpressionExt<Dev_WFT>;
using ExpressionList = MathExpressionExtList<Dev_WFT>;

std::string SameRecords(const ExpressionList& a, const ExpressionList& b)
{
    if (a.size() != b.size())
        return "counts " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    auto other = b.begin();
    for (const Expression& expression : a) {
        if (expression.Text != other->Text)
            return "texts";
        if (expression.OutputChannel.ID != other->OutputChannel.ID)
            return "output channels";
        if (expression.GetResultantUnits() != other->GetResultantUnits())
            return "units";
        if (expression.CodeLength != -1 || !expression.Code.empty() || !expression.OutputChannelName.empty())
            return "results kept";
        ++other;
    }
    return {};
}

std::string Write(const ExpressionList& list)
{
    std::ostringstream out;
    WriteMathExpressionList<Dev_WFT>(out, list);
    return out.str();
}

// The list the reader appends to starts with this record.
Expression Sentinel()
{
    Expression expression;
    expression.SetExpression("kept");
    return expression;
}

void CheckWrittenAgain(const ExpressionList& read)
{
    const std::string written = Write(read);
    std::istringstream in(written);
    ExpressionList again;
    KVR_FUZZ_REQUIRE(kvrfuzz::Reads([&] { ReadMathExpressionList<Dev_WFT>(in, again); }));
    KVR_FUZZ_REQUIRE_NONE(SameRecords(read, again));
    KVR_FUZZ_REQUIRE(Write(again) == written);
}

void Current(const std::string& text)
{
    std::istringstream in(text);
    ExpressionList list = {Sentinel()};
    if (kvrfuzz::Refuses([&] { ReadMathExpressionList<Dev_WFT>(in, list); })) {
        KVR_FUZZ_REQUIRE(list.size() == 1 && list.front().Text == "kept");
        return;
    }
    KVR_FUZZ_REQUIRE(!list.empty() && list.front().Text == "kept");
    list.pop_front();
    CheckWrittenAgain(list);
}

void Version100(const std::string& text)
{
    std::istringstream in(text);
    MathExpressionList<Dev_WFT> old = {Sentinel()};
    if (kvrfuzz::Refuses([&] { ReadOldMathExpressionList<Dev_WFT>(in, old); })) {
        KVR_FUZZ_REQUIRE(old.size() == 1 && old.front().Text == "kept");
        return;
    }
    old.pop_front();
    ExpressionList list(old.begin(), old.end());
    for (const Expression& expression : list)
        KVR_FUZZ_REQUIRE(expression.GetResultantUnits().GetDecimalExponent() == 0);
    CheckWrittenAgain(list);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text = kvrfuzz::Text(data, size);
    Current(text);
    Version100(text);
    return 0;
}

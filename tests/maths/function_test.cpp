#include "maths/builtin_functions.h"
#include "maths/math_node.h"
#include "maths/maths_function.h"
#include "maths/maths_function_manager.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

const CMathsFunctionManager& Functions()
{
    return *CSingleton<CMathsFunctionManager>::Instance();
}

// A descriptor with no overloads at all, which the table never makes.
class CBareFunction : public CMathsFunction
{
public:
    CBareFunction() : CMathsFunction("help", {}) {}
    bool GetOpcode(const std::vector<CMathNode*>&, std::int32_t&) const override { return false; }
};

std::string LowerCaseName(const char* key)
{
    std::string name = key;
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

CLiteralNode* Literal(const char* text)
{
    CParseToken token;
    token.SetText(text);
    return new CLiteralNode(token);
}

TEST(MathsFunction, OneOverloadAnswers)
{
    const CIndependentFunction abs(101, 1, "abs(x)", "help");
    const CIndependentFunction min(205, 2, "min(x, y)", "help");
    std::unique_ptr<CLiteralNode> node(Literal("1"));

    EXPECT_FALSE(abs.HasOverloadWithArgCount(0));
    EXPECT_TRUE(abs.HasOverloadWithArgCount(1));
    EXPECT_FALSE(abs.HasOverloadWithArgCount(2));
    EXPECT_FALSE(abs.AcceptsArgument(0, node.get()));
    EXPECT_TRUE(abs.AcceptsArgument(1, node.get()));
    EXPECT_TRUE(abs.AcceptsArgument(1, nullptr));
    EXPECT_FALSE(abs.AcceptsArgument(2, node.get()));
    EXPECT_TRUE(min.AcceptsArgument(2, node.get()));
    EXPECT_FALSE(min.AcceptsArgument(3, node.get()));
    EXPECT_TRUE(min.AcceptsArgument(-1, node.get()));
    EXPECT_TRUE(abs.TakesArguments());

    const CIndependentFunction none(1, 0, "none()", "help");
    EXPECT_TRUE(none.AcceptsArgument(0, nullptr));
    EXPECT_FALSE(none.TakesArguments());
}

TEST(MathsFunction, TextsOfTheOverloads)
{
    const CIndependentFunction choose(303, 3, "choose(condition, true_part, false_part)", "help");
    EXPECT_EQ(choose.GetOverloadList(), "choose(condition, true_part, false_part)\n");

    std::string text = "old";
    EXPECT_TRUE(CIndependentFunction(102, 1, "round_down(x)", "").GetCallTemplate(text));
    EXPECT_EQ(text, "round_down()");
    EXPECT_TRUE(CIndependentFunction(107, 1, "sgn(x).", "").GetCallTemplate(text));
    EXPECT_EQ(text, "sgn()");
    EXPECT_TRUE(CIndependentFunction(1, 1, "(x)", "").GetCallTemplate(text));
    EXPECT_EQ(text, "()");
    text = "kept";
    EXPECT_FALSE(CIndependentFunction(1, 1, "noparen", "").GetCallTemplate(text));
    EXPECT_EQ(text, "kept");

    std::set<std::string> signatures;
    EXPECT_TRUE(choose.GetSignatureText(signatures));
    EXPECT_TRUE(choose.GetSignatureText(signatures));
    EXPECT_EQ(signatures, std::set<std::string>{"choose(condition, true_part, false_part)"});
}

TEST(MathsFunction, NoOverloads)
{
    const CBareFunction bare;
    EXPECT_FALSE(bare.HasOverloadWithArgCount(0));
    EXPECT_FALSE(bare.TakesArguments());
    EXPECT_FALSE(bare.AcceptsArgument(0, nullptr));
    EXPECT_FALSE(bare.AcceptsArgument(1, nullptr));
    std::string text = "kept";
    EXPECT_FALSE(bare.GetCallTemplate(text));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(bare.GetOverloadList(), "");

    std::set<std::string> signatures;
    EXPECT_FALSE(bare.GetSignatureText(signatures));
    EXPECT_TRUE(signatures.empty());
    signatures.insert("other(x)");
    EXPECT_TRUE(bare.GetSignatureText(signatures));
    EXPECT_EQ(signatures.size(), 1u);
}

TEST(MathsFunction, IndependentOpcodeIsItsId)
{
    const CIndependentFunction sqrt(125, 1, "sqrt(x)", "");
    std::int32_t opcode = 0;
    EXPECT_TRUE(sqrt.GetOpcode({}, opcode));
    EXPECT_EQ(opcode, 125);
    std::unique_ptr<CLiteralNode> a(Literal("1"));
    std::unique_ptr<CLiteralNode> b(Literal("2"));
    opcode = 0;
    EXPECT_TRUE(sqrt.GetOpcode({a.get(), b.get()}, opcode));
    EXPECT_EQ(opcode, 125);
}

struct TableRow
{
    const char* key;
    std::int32_t id;
    std::int32_t argCount;
    const char* signature;
};

const TableRow kTable[] = {
    {"ABS", 101, 1, "abs(x)"},
    {"ROUND_DOWN", 102, 1, "round_down(x)"},
    {"ROUND_UP", 103, 1, "round_up(x)"},
    {"FRAC", 104, 1, "frac(x)"},
    {"INT", 105, 1, "int(x)"},
    {"ROUND", 106, 1, "round(x)"},
    {"SGN", 107, 1, "sgn(x)."},
    {"SIN", 108, 1, "sin(x)"},
    {"SINH", 109, 1, "sinh(x)"},
    {"COS", 110, 1, "cos(x)"},
    {"COSH", 111, 1, "cosh(x)"},
    {"TAN", 112, 1, "tan(x)"},
    {"TANH", 113, 1, "tanh(x)"},
    {"ASIN", 114, 1, "asin(x)"},
    {"ASINH", 115, 1, "asinh(x)"},
    {"ACOS", 116, 1, "acos(x)"},
    {"ACOSH", 117, 1, "acosh(x)"},
    {"ATAN", 118, 1, "atan(x)"},
    {"ATANH", 119, 1, "atanh(x)"},
    {"EXP", 120, 1, "exp(x)"},
    {"EXP10", 121, 1, "exp10(x)"},
    {"LN", 122, 1, "ln(x)"},
    {"LOG", 123, 1, "log(x)"},
    {"SQR", 124, 1, "sqr(x)"},
    {"SQRT", 125, 1, "sqrt(x)"},
    {"REMAINDER", 204, 2, "remainder(x, y)"},
    {"MIN", 205, 2, "min(x, y)"},
    {"MAX", 206, 2, "max(x, y)"},
    {"HYPOT", 207, 2, "hypot(x, y)"},
    {"POWER", 208, 2, "power(x, y)"},
    {"CHOOSE", 303, 3, "choose(condition, true_part, false_part)"},
};

TEST(BuiltInTable, RowsInOrderWithIdsCountsAndSignatures)
{
    for (int i = 0; i < kBuiltInFunctionCount; ++i) {
        const TableRow& row = kTable[i];
        SCOPED_TRACE(row.key);
        EXPECT_EQ(BuiltInFunctionPairs[i].first, row.key);
        const auto* function = dynamic_cast<const CIndependentFunction*>(BuiltInFunctionPairs[i].second);
        ASSERT_NE(function, nullptr);
        EXPECT_EQ(function->GetId(), row.id);
        EXPECT_EQ(function->GetOverloadList(), std::string(row.signature) + "\n");
        for (int count = -1; count <= 4; ++count)
            EXPECT_EQ(function->HasOverloadWithArgCount(count), count == row.argCount) << count;
        EXPECT_TRUE(function->TakesArguments());
        EXPECT_FALSE(function->GetHelpText().empty());

        std::int32_t opcode = 0;
        EXPECT_TRUE(Functions().GetOpcode(LowerCaseName(row.key), {}, opcode));
        EXPECT_EQ(opcode, row.id);
    }
}

TEST(BuiltInTable, HelpTextsWithTheirOddities)
{
    const struct
    {
        const char* name;
        const char* help;
    } texts[] = {
        {"abs", "Absolute value of x Returns x if x >= 0, returns -x if x < 0 "},
        {"min", "Smaller of x or y. min(x, y) returns x if x <= y, returns y if x > y "},
        {"max", "Larger of x or y. max(x, y) returns y if x < y, returns x if x >= y "},
        {"hypot", "Length of the hypotenuse of a right triangle, given the length of the two sides x and y. "
                  "Equivalent to sqrt(x*x + y*y) "},
        {"sgn", "Calculates the sign of x, +1 if x > 0, 0 if x = 0, -1 if x < 0"},
        {"int", "Integer part of x (Rounds the value towards zero)"},
        {"remainder", "Remainder f of x divided by y x = i * y + f, where i is an integer, f has the same sign as "
                      "x, and the absolute value of f is less than the absolute value of y"},
        {"choose", "Returns true_part if condition is true, otherwise returns false_part. The choose() function "
                   "can be used to select between two different results based on a logical expression."},
        {"asin", "ArcSine of x where x is in radians"},
        {"exp10", "Base 10 antilogarithm of x"},
    };
    for (const auto& t : texts) {
        std::string help;
        EXPECT_TRUE(Functions().GetHelpText(t.name, help));
        EXPECT_EQ(help, t.help);
    }
}

TEST(FunctionManager, NamesIgnoreCaseButNothingElse)
{
    std::int32_t opcode = 0;
    for (const char* name : {"abs", "ABS", "Abs", "aBs"}) {
        opcode = 0;
        EXPECT_TRUE(Functions().GetOpcode(name, {}, opcode)) << name;
        EXPECT_EQ(opcode, 101);
    }
    const struct
    {
        const char* name;
        std::int32_t id;
    } ids[] = {{"asinh", 115}, {"asin", 114}, {"round", 106}, {"round_down", 102},
               {"round_up", 103}, {"exp10", 121}, {"exp", 120}, {"sqrt", 125}};
    for (const auto& e : ids) {
        EXPECT_TRUE(Functions().GetOpcode(e.name, {}, opcode));
        EXPECT_EQ(opcode, e.id) << e.name;
    }

    for (const char* name : {" abs", "abs ", "abs()", "abs\r\n", "atan2", "mod", "avg", "", "exp1"}) {
        SCOPED_TRACE(name);
        opcode = 77;
        EXPECT_FALSE(Functions().GetOpcode(name, {}, opcode));
        EXPECT_EQ(opcode, 77);
        CMathNode* refused = reinterpret_cast<CMathNode*>(&opcode);
        EXPECT_EQ(Functions().CheckCall(name, 1, {}, refused), 2);
        EXPECT_EQ(refused, reinterpret_cast<CMathNode*>(&opcode));
        std::string text = "kept";
        EXPECT_FALSE(Functions().GetHelpText(name, text));
        EXPECT_FALSE(Functions().GetOverloadList(name, text));
        EXPECT_FALSE(Functions().GetCallTemplate(name, text));
        EXPECT_EQ(text, "kept");
        std::set<std::string> signatures;
        EXPECT_FALSE(Functions().GetSignatureText(name, signatures));
        EXPECT_TRUE(signatures.empty());
    }
}

TEST(FunctionManager, CheckCall)
{
    std::unique_ptr<CLiteralNode> a(Literal("1"));
    std::unique_ptr<CLiteralNode> b(Literal("2"));
    std::unique_ptr<CLiteralNode> c(Literal("3"));
    CMathNode* refused = a.get();

    EXPECT_EQ(Functions().CheckCall("min", 1, {a.get()}, refused), 3);
    EXPECT_EQ(refused, a.get());
    EXPECT_EQ(Functions().CheckCall("abs", 0, {}, refused), 3);
    EXPECT_EQ(Functions().CheckCall("choose", 4, {a.get(), b.get(), c.get(), a.get()}, refused), 3);

    EXPECT_EQ(Functions().CheckCall("choose", 3, {a.get(), b.get(), c.get()}, refused), 1);
    EXPECT_EQ(refused, nullptr);

    // The count and the list are not compared with each other.
    refused = nullptr;
    EXPECT_EQ(Functions().CheckCall("abs", 1, {a.get(), b.get()}, refused), 4);
    EXPECT_EQ(refused, b.get());
    refused = a.get();
    EXPECT_EQ(Functions().CheckCall("ABS", 1, {}, refused), 1);
    EXPECT_EQ(refused, nullptr);
}

TEST(FunctionManager, TextsByName)
{
    std::string text;
    EXPECT_TRUE(Functions().GetOverloadList("hypot", text));
    EXPECT_EQ(text, "hypot(x, y)\n");
    EXPECT_TRUE(Functions().GetCallTemplate("sgn", text));
    EXPECT_EQ(text, "sgn()");
    EXPECT_TRUE(Functions().GetCallTemplate("Choose", text));
    EXPECT_EQ(text, "choose()");

    std::set<std::string> signatures = {"abs(x)"};
    EXPECT_TRUE(Functions().GetSignatureText("abs", signatures));
    EXPECT_EQ(signatures, std::set<std::string>{"abs(x)"});
    EXPECT_TRUE(Functions().GetSignatureText("SGN", signatures));
    EXPECT_EQ(signatures, (std::set<std::string>{"abs(x)", "sgn(x)."}));
}

TEST(FunctionManager, FunctionNamesInLowerCase)
{
    std::set<std::string> names = {"zzz"};
    Functions().GetFunctionNames(names);
    Functions().GetFunctionNames(names);
    EXPECT_EQ(names.size(), 32u);
    names.erase("zzz");
    std::set<std::string> expected;
    for (const TableRow& row : kTable)
        expected.insert(LowerCaseName(row.key));
    EXPECT_EQ(names, expected);
    auto round = names.find("round");
    ASSERT_NE(round, names.end());
    EXPECT_EQ(*++round, "round_down");
    EXPECT_EQ(*++round, "round_up");
}

TEST(FunctionManager, IdsAreExactlyTheThreeRanges)
{
    std::set<std::int32_t> ids;
    std::set<std::string> names;
    Functions().GetFunctionNames(names);
    for (const std::string& name : names) {
        std::int32_t opcode = 0;
        ASSERT_TRUE(Functions().GetOpcode(name, {}, opcode));
        ids.insert(opcode);
    }
    std::set<std::int32_t> expected = {204, 205, 206, 207, 208, 303};
    for (int id = 101; id <= 125; ++id)
        expected.insert(id);
    EXPECT_EQ(ids, expected);
}

TEST(FunctionManager, SameInstanceEveryTime)
{
    EXPECT_EQ(CSingleton<CMathsFunctionManager>::Instance(), CSingleton<CMathsFunctionManager>::Instance());
}

} // namespace

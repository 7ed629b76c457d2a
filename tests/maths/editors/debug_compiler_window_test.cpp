#include "maths/editors/debug_interpreter.h"
#include "maths/editors/debug_maths_expression_compiler.h"

#include "app/controls/std_controls.h"
#include "maths/compile_math_expressions.h"
#include "tests/maths/maths_config_fixture.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <list>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::int16_t>;

QStringList Listing(const Words& code)
{
    TFormDebugMathsExpressionCompiler window(nullptr, nullptr);
    window.ShowCode(code);
    auto* memo = window.findChild<TStdMemo*>(QStringLiteral("MemoCode"));
    EXPECT_NE(memo, nullptr);
    const QString text = memo->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

TEST(DebugInterpreter, ListsEveryInstructionAndSkipsUnknownWords)
{
    const struct {
        const char* name;
        Words code;
        QStringList lines;
    } cases[] = {
        // STOP is listed last, and words after it are listed too.
        {"stop last", {200, 0}, {"ADD ", "STOP "}},
        {"after stop", {0, 202}, {"STOP ", "MUL "}},
        // 999 is no instruction: one word skipped, the next decodes again.
        {"unknown", {200, 999, 202, 0}, {"ADD ", "MUL ", "STOP "}},
        {"immediate", {300, 0, 0, 0}, {"IMMEDIATE  ARGS= 0(00000000) 0(00000000)", "STOP "}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Listing(c.code), c.lines) << c.name;
}

TEST(DebugInterpreter, ChannelInstructionsShowBothOperandWords)
{
    // The code holds the channel id first, then its X word.
    const QStringList lines = Listing({301, 5, 301, 0});
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("LOADCHAN "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" CHANX.X= 301 Hex(0000012D)"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" CHANX.ID= 5 Hex(00000005)"))) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("STOP "));
}

TEST(DebugInterpreter, AnInstructionCutOffByTheBufferEndIsNotDecoded)
{
    CDebugInterpreter<MathsTestDev> interpreter;
    Words code = {200, 300, 1};
    interpreter.Walk(code.data(), static_cast<unsigned>(code.size()));
    EXPECT_EQ(interpreter.GetLines(), std::vector<std::string>{"ADD "});
}

TEST(DebugCompilerWindow, AFailingCompileListsItsErrorsAndNoCode)
{
    MathsTestConfig config;
    AddStandardChannels(config);
    CMathExpressionExt<MathsTestDev> expression;
    expression.SetOutputChannelId(kOutUnitless);
    expression.SetText("1 +");
    std::vector<std::int16_t> code;
    std::list<std::string> messages;
    ASSERT_FALSE(CompileMathExpressions(expression, &config, code, messages));
    ASSERT_FALSE(messages.empty());

    TFormDebugMathsExpressionCompiler window(nullptr, &config);
    window.ShowCode({200, 0});
    window.ShowErrors(messages);
    QStringList expected;
    for (const std::string& message : messages)
        expected << QString::fromStdString(message);
    EXPECT_EQ(window.findChild<TStdMemo*>(QStringLiteral("MemoCode"))->toPlainText(), expected.join(QLatin1Char('\n')));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Maths Expression Compiler"));

    window.ShowCode({200, 300, 0x3F80, 0, 0});
    window.show();
    ASSERT_TRUE(window.grab().save(kvrtest::ArtefactPath(QStringLiteral("debug_maths_compiler.png"))));
}

} // namespace

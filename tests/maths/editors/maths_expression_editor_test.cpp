#include "maths/editors/maths_expression_editor.h"

#include "app/controls/quarn_rich_edit.h"
#include "app/shell/program_services.h"
#include "app/controls/std_controls.h"
#include "maths/compile_math_expressions.h"
#include "maths/maths_function_manager.h"
#include "tests/maths/editors/editor_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace mathseditortest;

void Key(QWidget* widget, int key, const QString& text = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

void Type(QWidget* widget, const QString& text)
{
    for (const QChar c : text)
        Key(widget, c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_A, QString(c));
}

const QString kHeader = QStringLiteral("Please resolve the following errors in order to commit the expression:-\n\n");

std::list<std::string> CompileErrors(EditorTestConfig& config, const std::string& text)
{
    Expression e = MakeExpression(text);
    std::vector<std::int16_t> code;
    std::list<std::string> messages;
    CompileMathExpressions(e, &config, code, messages);
    return messages;
}

std::int32_t CodeWords(EditorTestConfig& config, const std::string& text)
{
    Expression e = MakeExpression(text);
    std::vector<std::int16_t> code;
    std::list<std::string> messages;
    EXPECT_TRUE(CompileMathExpressions(e, &config, code, messages)) << text;
    return static_cast<std::int32_t>(code.size());
}

class MathsExpressionEditorTest : public ::testing::Test {
protected:
    // The channel picker works through the program's own channel services.
    static void SetUpTestSuite() { InstallProgramServices(); }

    std::unique_ptr<TFormMathsExpressionEditor> Open(Expression& expression, std::int32_t available = 3000)
    {
        auto editor = std::make_unique<TFormMathsExpressionEditor>(nullptr, &config, available, &expression);
        editor->show();
        return editor;
    }
    static TQuarnRichEdit* Box(TFormMathsExpressionEditor& editor)
    {
        return editor.findChild<TQuarnRichEdit*>(QStringLiteral("StdMathsExpression"));
    }
    static QString Status(TFormMathsExpressionEditor& editor)
    {
        return editor.findChild<TStdMemo*>(QStringLiteral("StatusBarError"))->toPlainText();
    }
    static void Click(TFormMathsExpressionEditor& editor, const char* name)
    {
        auto* button = editor.findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    static void PlaceCaret(TFormMathsExpressionEditor& editor, int position)
    {
        QTextCursor cursor = Box(editor)->textCursor();
        cursor.setPosition(position);
        Box(editor)->setTextCursor(cursor);
    }

    EditorTestConfig config;
};

TEST_F(MathsExpressionEditorTest, TypingChecksEveryChange)
{
    Expression source = MakeExpression("");
    auto editor = Open(source);
    Type(Box(*editor), QStringLiteral("1 + 2"));
    EXPECT_EQ(Status(*editor), QStringLiteral("OK!"));
    Type(Box(*editor), QStringLiteral("+"));
    EXPECT_EQ(Status(*editor), QString::fromStdString(CompileErrors(config, "1 + 2+").front()));
    ASSERT_TRUE(editor->grab().save(kvrtest::ArtefactPath(QStringLiteral("maths_expression_editor.png"))));
}

TEST_F(MathsExpressionEditorTest, AnErrorInTheThirdLineColoursExactlyItsCharacters)
{
    Expression source = MakeExpression("1 +\r\n2 +\r\n3 $ 4");
    auto editor = Open(source);
    // The check runs on the next change; the handlers stay off while the window fills the box.
    Key(Box(*editor), Qt::Key_End, QString(), Qt::ControlModifier);
    Type(Box(*editor), QStringLiteral(" "));
    const QString text = Box(*editor)->toPlainText();
    ASSERT_EQ(text, QStringLiteral("1 +\n2 +\n3 $ 4 "));
    const int dollar = text.indexOf(QLatin1Char('$'));
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\n'))
            continue;
        QTextCursor cursor(Box(*editor)->document());
        cursor.setPosition(i + 1);
        const bool red = cursor.charFormat().foreground().color() == QColor(Qt::red);
        EXPECT_EQ(red, i == dollar) << i;
    }
}

TEST_F(MathsExpressionEditorTest, TheBudgetCountsOnlyTheGrowthOverTheSource)
{
    const std::int32_t grown = CodeWords(config, "1 + 2") - CodeWords(config, "1");
    ASSERT_GT(grown, 0);
    {
        Expression source = MakeExpression("1");
        auto editor = Open(source, grown - 1);
        Box(*editor)->setPlainText(QStringLiteral("1 + 2"));
        const std::string expected = "The Advanced maths expressions could only occupy 3000 instructions out of which only "
                                     + std::to_string(grown - 1)
                                     + " were remaining. Please change the expression by 1 instructions.\n";
        EXPECT_EQ(Status(*editor), QString::fromStdString(expected));
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        Click(*editor, "ButtonOK");
        EXPECT_EQ(prompts.Last().Text, kHeader + QString::fromStdString(expected) + QStringLiteral("\n"));
        EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Maths Expression Editor"));
        EXPECT_NE(editor->result(), QDialog::Accepted);
        EXPECT_EQ(source.Text, "1");
    }
    {
        Expression source = MakeExpression("1");
        auto editor = Open(source, grown);
        Box(*editor)->setPlainText(QStringLiteral("1 + 2"));
        Click(*editor, "ButtonOK");
        EXPECT_EQ(editor->result(), QDialog::Accepted);
        EXPECT_EQ(source.Text, "1 + 2");
        EXPECT_EQ(static_cast<std::int32_t>(source.Code.size()), CodeWords(config, "1 + 2"));
    }
    {
        Expression source = MakeExpression("1 + 2");
        auto editor = Open(source, 0);
        Box(*editor)->setPlainText(QStringLiteral("1"));
        Click(*editor, "ButtonOK");
        EXPECT_EQ(editor->result(), QDialog::Accepted);
        EXPECT_EQ(source.Text, "1");
    }
}

TEST_F(MathsExpressionEditorTest, OkWithErrorsListsThemAllAndKeepsTheSource)
{
    Expression source = MakeExpression("1");
    auto editor = Open(source);
    Box(*editor)->setPlainText(QStringLiteral("1 +"));
    const std::list<std::string> errors = CompileErrors(config, "1 +");
    ASSERT_GT(errors.size(), 1u);
    QString expected = kHeader;
    for (const std::string& error : errors)
        expected += QString::fromStdString(error) + QStringLiteral("\n");
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Click(*editor, "ButtonOK");
    EXPECT_EQ(prompts.Last().Text, expected);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(source.Text, "1");
}

TEST_F(MathsExpressionEditorTest, CancelAndEscapeLeaveTheSourceUntouched)
{
    for (const bool escape : {false, true}) {
        Expression source = MakeExpression("1");
        auto editor = Open(source);
        Box(*editor)->setPlainText(QStringLiteral("1 + 2"));
        if (escape)
            Key(Box(*editor), Qt::Key_Escape);
        else
            Click(*editor, "ButtonCancel");
        EXPECT_FALSE(editor->isVisible()) << escape;
        EXPECT_EQ(editor->result(), QDialog::Rejected) << escape;
        EXPECT_EQ(source.Text, "1") << escape;
    }
}

TEST_F(MathsExpressionEditorTest, OkOnAnEmptyExpressionDoesNothing)
{
    Expression source = MakeExpression("");
    auto editor = Open(source);
    Click(*editor, "ButtonOK"); // any prompt would fail the test
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(Status(*editor).isEmpty());
}

TEST_F(MathsExpressionEditorTest, AMissingOutputChannelFailsSilently)
{
    Expression source = MakeExpression("1", 99);
    auto editor = Open(source);
    EXPECT_EQ(editor->findChild<TStdEdit*>(QStringLiteral("EditOutputChannel"))->text(),
              QStringLiteral("Channel Not Found"));
    Box(*editor)->setPlainText(QStringLiteral("1 + 2"));
    Click(*editor, "ButtonOK");
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(Status(*editor).isEmpty());
    EXPECT_EQ(source.Text, "1");
}

TEST_F(MathsExpressionEditorTest, WithoutAnOutputChannelOnlyTheChannelCanBeChosen)
{
    Expression source = MakeExpression("", 0);
    auto editor = Open(source);
    EXPECT_FALSE(editor->findChild<QGroupBox*>(QStringLiteral("GroupBoxMaths"))->isEnabled());
    EXPECT_FALSE(editor->findChild<QGroupBox*>(QStringLiteral("GroupBoxTools"))->isEnabled());
    EXPECT_FALSE(Box(*editor)->isEnabled());
    EXPECT_TRUE(editor->findChild<QPushButton*>(QStringLiteral("ButtonSelectOutputChannel"))->isEnabled());
    ASSERT_TRUE(kvrtest::WaitFor([&] {
        return editor->focusWidget() == editor->findChild<QPushButton*>(QStringLiteral("ButtonSelectOutputChannel"));
    }));
    ASSERT_TRUE(editor->grab().save(kvrtest::ArtefactPath(QStringLiteral("maths_expression_editor_disabled.png"))));
}

TEST_F(MathsExpressionEditorTest, ChannelsGoInWithTheirUnits)
{
    const struct {
        std::int16_t id;
        QString inserted;
    } cases[] = {
        {kSpeed, QStringLiteral("'Speed'[km/h]")},
        {kPlainUnitless, QStringLiteral("'Count'")},
        {99, QStringLiteral("'Channel Not Found'")},
    };
    for (const auto& c : cases) {
        Expression source = MakeExpression("");
        auto editor = Open(source);
        Box(*editor)->setPlainText(QStringLiteral("1 + "));
        PlaceCaret(*editor, 4);
        editor->InsertChannelById(c.id);
        EXPECT_EQ(Box(*editor)->toPlainText(), QStringLiteral("1 + ") + c.inserted);
        EXPECT_EQ(Box(*editor)->textCursor().position(), 4 + c.inserted.size()) << c.id;
    }
}

TEST_F(MathsExpressionEditorTest, AFunctionGoesInWithTheCaretInsideAndShowsItsHelp)
{
    Expression source = MakeExpression("");
    auto editor = Open(source);
    auto* functions = editor->findChild<QListWidget*>(QStringLiteral("ListBoxFunctions"));
    ASSERT_GT(functions->count(), 0);
    EXPECT_EQ(functions->currentRow(), 0);
    const QList<QListWidgetItem*> found = functions->findItems(QStringLiteral("abs"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    functions->setCurrentItem(found.front());
    Box(*editor)->setPlainText(QStringLiteral("1 + "));
    PlaceCaret(*editor, 4);
    Click(*editor, "StdBttnInsertFunction");
    EXPECT_EQ(Box(*editor)->toPlainText(), QStringLiteral("1 + abs()"));
    EXPECT_EQ(Box(*editor)->textCursor().position(), 8);

    std::string help;
    std::set<std::string> signatures;
    ASSERT_TRUE(CMathsFunctionManager::Instance()->GetSignatureText("abs", signatures));
    ASSERT_TRUE(CMathsFunctionManager::Instance()->GetHelpText("abs", help));
    QStringList expected{QString::fromStdString(help)};
    for (const std::string& signature : signatures)
        expected << QString::fromStdString(signature);
    EXPECT_EQ(editor->findChild<TStdMemo*>(QStringLiteral("StdFunctionhelp"))->toPlainText(),
              expected.join(QLatin1Char('\n')));
}

TEST_F(MathsExpressionEditorTest, InsertionInALaterLineLandsAtTheCaret)
{
    Expression source = MakeExpression("");
    auto editor = Open(source);
    Box(*editor)->setPlainText(QStringLiteral("1 +\n2 3\n"));
    PlaceCaret(*editor, 6); // between 2 and 3
    Click(*editor, "ToolButtonMultiply");
    EXPECT_EQ(Box(*editor)->toPlainText(), QStringLiteral("1 +\n2 *3\n"));
    EXPECT_EQ(Box(*editor)->textCursor().position(), 7);
    // The line break after the last line is not compiled.
    EXPECT_EQ(Status(*editor), QStringLiteral("OK!"));
    Click(*editor, "ButtonOK");
    EXPECT_EQ(source.Text, "1 +\r\n2 *3");
}

} // namespace

/*
 * Shows either generated instructions or compile errors in one read-only memo. Both show methods
 * clear the memo first, so the latest call decides what is seen.
 */
#include "maths/editors/debug_maths_expression_compiler.h"

#include "app/controls/std_controls.h"
#include "device/kvr/dev_wft.h"
#include "maths/editors/debug_interpreter.h"
#include "platform/ansi_text.h"

#include <QLabel>
#include <QVBoxLayout>

// The memo has the dialog as its Qt parent and is deleted with it.
TFormDebugMathsExpressionCompiler::TFormDebugMathsExpressionCompiler(QWidget* owner, CDeviceConfig* /*configuration*/)
    : QDialog(owner), m_memoCode(new TStdMemo(this))
{
    setObjectName(QStringLiteral("FormDebugMathsExpressionCompiler"));
    setWindowTitle(QStringLiteral("Maths Expression Compiler"));
    m_memoCode->setObjectName(QStringLiteral("MemoCode"));
    m_memoCode->setReadOnly(true);
    m_memoCode->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Generated Code:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(label);
    layout->addWidget(m_memoCode);
    resize(560, 360);
}

void TFormDebugMathsExpressionCompiler::ShowCode(const std::vector<std::int16_t>& code)
{
    m_memoCode->clear();
    // Empty code leaves the memo blank and keeps the walk off a buffer that may be null.
    if (code.empty())
        return;
    // The walker takes a writable buffer; the caller's code stays untouched.
    std::vector<std::int16_t> words = code;
    // A new interpreter starts without lines; one kept over calls would repeat the earlier
    // listing.
    CDebugInterpreter<Dev_WFT> interpreter;
    interpreter.Walk(words.data(), static_cast<unsigned>(words.size()));
    for (const std::string& line : interpreter.GetLines())
        m_memoCode->appendPlainText(AnsiToUnicode(line));
}

void TFormDebugMathsExpressionCompiler::ShowErrors(const std::list<std::string>& errors)
{
    m_memoCode->clear();
    for (const std::string& error : errors)
        m_memoCode->appendPlainText(AnsiToUnicode(error));
}

/*
 * Puts a yes-or-no question to the installed handler when there is one, and to a modal message box
 * otherwise.
 */
#include "service/ui/question_prompt.h"

#include <QMessageBox>

namespace qrn {

namespace {

QuestionHandler& Handler()
{
    // Built on first use, so a handler can be set at any point of start-up.
    static QuestionHandler handler;
    return handler;
}

} // namespace

QuestionAnswer AskQuestion(QWidget* owner, const QString& caption, const QString& text)
{
    if (Handler())
        return Handler()(owner, caption, text);
    // Any result other than Yes counts as No.
    return QMessageBox::question(owner, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes
               ? QuestionAnswer::Yes
               : QuestionAnswer::No;
}

void SetQuestionHandler(QuestionHandler handler)
{
    Handler() = std::move(handler);
}

} // namespace qrn

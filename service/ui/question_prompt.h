#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace qrn {

enum class QuestionAnswer { Yes, No };

// Every yes-or-no question of the service's windows goes through here: a
// message box with a question icon owned by the window, or the handler a
// test installs.
QuestionAnswer AskQuestion(QWidget* owner, const QString& caption, const QString& text);

using QuestionHandler = std::function<QuestionAnswer(QWidget* owner, const QString& caption, const QString& text)>;
// Empty puts the message box back.
void SetQuestionHandler(QuestionHandler handler);

} // namespace qrn

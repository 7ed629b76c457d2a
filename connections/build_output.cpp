#include "connections/build_output.h"

#include "app/not_available.h"
#include "foundation/feedback_collector.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"

#include <QDialog>

// Until the window comes, its least form: the messages in a box. Warnings
// leave the choice to go on with the user; errors never let the OK through.
int ShowBuildOutput(QWidget*, const CFeedbackCollector& feedback)
{
    QString text = NotAvailableText(QStringLiteral("Build Output"));
    for (const auto& feed : feedback.GetFeeds())
        text += QStringLiteral("\n") + (feed->GetType() == 1 ? QStringLiteral("Error: ") : QStringLiteral("Warning: "))
                + AnsiToUnicode(feed->GetText());
    if (feedback.ErrorCount() > 0) {
        ShowMessageBox(text, QStringLiteral("Build Output"), MB_OK | MB_ICONERROR);
        return QDialog::Rejected;
    }
    return ShowMessageBox(text, QStringLiteral("Build Output"), MB_OKCANCEL | MB_ICONWARNING) == IDOK
        ? QDialog::Accepted
        : QDialog::Rejected;
}

/*
 * Hands a memo message to the installed seam or, without one, flattens it into the single text of
 * a warning box.
 */
#include "config/memo_message_seam.h"

#include "foundation/prompt.h"

#include <QString>

namespace {

IMemoMessageSeam* g_memoSeam = nullptr;

QString Latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

void ShowMemoMessage(const MemoMessage& message)
{
    if (g_memoSeam != nullptr) {
        g_memoSeam->ShowMemoMessage(message);
        return;
    }
    // Top text, lines and bottom text are joined by line feeds; with no lines the bottom text
    // follows directly on the line after the top text.
    QString text = Latin1(message.TopText) + QLatin1Char('\n');
    for (const std::string& line : message.Lines)
        text += Latin1(line) + QLatin1Char('\n');
    text += Latin1(message.BottomText);
    ShowMessageBox(text, Latin1(message.Caption), MB_OK | MB_ICONWARNING);
}

IMemoMessageSeam* SetMemoMessageSeam(IMemoMessageSeam* seam)
{
    IMemoMessageSeam* previous = g_memoSeam;
    g_memoSeam = seam;
    return previous;
}

/*
 * Sends each filer message either to a message box or, in quiet mode, to the installed collector.
 * Both hooks are plain function pointers shared by the whole program, and the quiet query runs
 * again for each message, so the mode may change between two of them.
 */
#include "channels/dictionary/filer_messages.h"

#include "foundation/prompt.h"
#include "platform/ansi_text.h"

#include <QApplication>
#include <QWidget>

namespace {

QuietModeQuery g_isQuiet = nullptr;
QuietMessageSink g_collect = nullptr;

QString ActiveCaption()
{
    const QWidget* window = QApplication::activeWindow();
    return window != nullptr ? window->windowTitle() : QString();
}

} // namespace

void SetFilerQuietMode(QuietModeQuery isQuiet, QuietMessageSink collect)
{
    g_isQuiet = isQuiet;
    g_collect = collect;
}

bool IsFilerQuiet()
{
    return g_isQuiet != nullptr && g_isQuiet();
}

void CollectFilerMessage(const QString& text)
{
    // Without a collector the text is dropped.
    if (g_collect != nullptr)
        g_collect(text);
}

int ShowFilerMessage(const std::string& text, unsigned flags, int quietAnswer)
{
    const QString message = AnsiToUnicode(text);
    if (IsFilerQuiet()) {
        CollectFilerMessage(message);
        return quietAnswer;
    }
    return ShowMessageBox(message, ActiveCaption(), flags);
}

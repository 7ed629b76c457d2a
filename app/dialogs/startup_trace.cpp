/*
 * Writes trace lines to standard error and, when tracing is on, installs a prompt seam that logs
 * each prompt and answers it without a window. The environment is read again on each call.
 */
#include "app/dialogs/startup_trace.h"

#include "foundation/prompt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Writes each prompt on one line and presses its default button.
class TracePrompts : public IPromptSeam {
public:
    int Ask(const PromptRequest& request) override
    {
        TracePrompt(request);
        return DefaultAnswer(request);
    }
};

} // namespace

void TracePrompt(const PromptRequest& request)
{
    QString text = request.Text;
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    StartupTrace(QStringLiteral("prompt [") + request.Caption + QStringLiteral("] ") + text);
}

int DefaultAnswer(const PromptRequest& request)
{
    const std::vector<int> buttons = PromptButtons(request.Flags);
    // The default button's number sits in bits 8 to 11: MB_DEFBUTTON2 is 0x100, which gives index
    // 1, the second button. An index past the last button falls back to the first.
    const std::size_t index = (request.Flags & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

bool StartupTraceEnabled()
{
    const char* value = std::getenv("KVR_STARTUP_TRACE");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

void StartupTrace(const QString& line)
{
    if (!StartupTraceEnabled())
        return;
    std::fprintf(stderr, "kvr-trace: %s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

void InstallStartupTracePrompts()
{
    if (!StartupTraceEnabled())
        return;
    // Static, because the seam is installed by address and stays in use after this returns.
    static TracePrompts prompts;
    SetPromptSeam(&prompts);
}

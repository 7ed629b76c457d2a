/*
 * Puts its own prompt seam in place for the object's lifetime; each question is traced, added to
 * the quiet messages and given its default answer.
 */
#include "app/dialogs/unattended_run.h"

#include "app/dialogs/error_handler.h"
#include "app/dialogs/startup_trace.h"
#include "foundation/prompt.h"

#include <cstdio>

class CUnattendedRun::Prompts : public IPromptSeam {
public:
    int Ask(const PromptRequest& request) override
    {
        TracePrompt(request);
        AddQuietMessage(request.Caption.isEmpty() ? request.Text : request.Caption + QStringLiteral(": ") + request.Text);
        return DefaultAnswer(request);
    }
};

CUnattendedRun::CUnattendedRun() : m_prompts(std::make_unique<Prompts>())
{
    m_beganQuiet = BeginQuietErrors();
    m_previous = SetPromptSeam(m_prompts.get());
}

CUnattendedRun::~CUnattendedRun()
{
    // The former seam returns before m_prompts is destroyed, and the messages are read before
    // quiet mode ends, which happens here only if this object began it.
    SetPromptSeam(m_previous);
    for (const QString& message : GetQuietMessages())
        std::fprintf(stderr, "kvrmanager: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    if (m_beganQuiet)
        EndQuietErrors();
}

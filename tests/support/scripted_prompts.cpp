/*
 * Swaps test objects in behind the prompt seam, so a modal question becomes a call to Ask. Each
 * script holds the seam it displaced and puts it back when destroyed, so nested scripts must end
 * in reverse order of creation.
 */
#include "tests/support/scripted_prompts.h"

#include <gtest/gtest.h>

namespace kvrtest {

namespace {

class RefusingPrompts : public IPromptSeam {
public:
    int Ask(const PromptRequest& request) override
    {
        ADD_FAILURE() << "Unexpected prompt \"" << request.Caption.toStdString() << "\": "
                      << request.Text.toStdString();
        return IDCANCEL;
    }
};

} // namespace

ScriptedPrompts::ScriptedPrompts()
    : m_previous(SetPromptSeam(this))
{
}

ScriptedPrompts::~ScriptedPrompts()
{
    SetPromptSeam(m_previous);
    EXPECT_TRUE(m_script.empty()) << m_script.size() << " scripted answer(s) never asked for";
}

ScriptedPrompts& ScriptedPrompts::Then(int answer)
{
    return Then([answer](const PromptRequest&) { return answer; });
}

ScriptedPrompts& ScriptedPrompts::Then(Reply reply)
{
    m_script.push_back(std::move(reply));
    return *this;
}

PromptRequest ScriptedPrompts::Last() const
{
    if (m_asked.empty()) {
        ADD_FAILURE() << "No prompt was asked";
        return {};
    }
    return m_asked.back();
}

int ScriptedPrompts::Ask(const PromptRequest& request)
{
    // Recorded before the script is checked, so Last also returns a prompt that had no answer.
    m_asked.push_back(request);
    if (m_script.empty()) {
        ADD_FAILURE() << "Prompt beyond the script \"" << request.Caption.toStdString()
                      << "\": " << request.Text.toStdString();
        return IDCANCEL;
    }
    // Taken off the queue before it runs, so a prompt raised inside the reply gets the next
    // answer.
    Reply reply = std::move(m_script.front());
    m_script.pop_front();
    return reply(request);
}

void RefuseUnscriptedPrompts()
{
    // Static because the seam still points at it after this function returns.
    static RefusingPrompts refusing;
    SetPromptSeam(&refusing);
}

} // namespace kvrtest

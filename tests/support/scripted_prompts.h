#pragma once

#include "foundation/prompt.h"

#include <deque>
#include <functional>
#include <vector>

namespace kvrtest {

// Answers the program's modal prompts from a script while it lives and records
// every prompt asked. A prompt beyond the script, or a scripted answer left
// unused when it goes, fails the test.
class ScriptedPrompts : public IPromptSeam {
public:
    using Reply = std::function<int(const PromptRequest&)>;

    ScriptedPrompts();
    ~ScriptedPrompts() override;
    ScriptedPrompts(const ScriptedPrompts&) = delete;
    ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

    // Queues the answer to the next prompt.
    ScriptedPrompts& Then(int answer);
    ScriptedPrompts& Then(Reply reply);

    const std::vector<PromptRequest>& Asked() const { return m_asked; }
    // The last prompt asked; fails the test when there was none.
    PromptRequest Last() const;

    int Ask(const PromptRequest& request) override;

private:
    IPromptSeam* m_previous;
    std::deque<Reply> m_script;
    std::vector<PromptRequest> m_asked;
};

// Makes any prompt that no script answers fail the test at once instead of
// waiting for a click that never comes. The shared test main installs it.
void RefuseUnscriptedPrompts();

} // namespace kvrtest

#pragma once

#include <memory>

class IPromptSeam;

// A run that nobody watches (the command line's x): for as long as the object
// lives the error reporter is in quiet mode and every modal question is
// answered with its default button, its text kept among the collected
// messages. At the end the collected messages go to standard error, one a
// line, so that whoever started the run learns why it ended as it did.
class CUnattendedRun {
public:
    CUnattendedRun();
    ~CUnattendedRun();
    CUnattendedRun(const CUnattendedRun&) = delete;
    CUnattendedRun& operator=(const CUnattendedRun&) = delete;

private:
    class Prompts;
    std::unique_ptr<Prompts> m_prompts;
    IPromptSeam* m_previous = nullptr;
    bool m_beganQuiet = false;
};

#pragma once

#include <string>
#include <vector>

// A modal window with a caption, a text above a list of lines, the lines and
// a text below them, closed with "OK". The application shell shows it as its
// memo message window; config only describes it.
struct MemoMessage {
    std::string Caption;
    std::string TopText;
    std::string BottomText;
    std::vector<std::string> Lines;
};

class IMemoMessageSeam {
public:
    virtual ~IMemoMessageSeam() = default;
    // Blocks until the user closes the window.
    virtual void ShowMemoMessage(const MemoMessage& message) = 0;
};

// Shows the message through the installed seam; without one, as a plain
// warning message box with the same texts (through the prompt seam).
void ShowMemoMessage(const MemoMessage& message);
// Installs a seam (not owned; null brings back the message box) and returns
// the one it replaces.
IMemoMessageSeam* SetMemoMessageSeam(IMemoMessageSeam* seam);

#pragma once

#include "config/memo_message_seam.h"

// Shows the configuration's memo messages in the long message box, in front
// of the main window.
class CMemoMessageWindowSeam : public IMemoMessageSeam {
public:
    void ShowMemoMessage(const MemoMessage& message) override;
};

#pragma once

#include "app/dialogs/setup_dialog.h"

#include <functional>

// A device window that contacts the logger only once it is on screen: its
// first show places it and posts kStartMessage, and that message, handled in a
// later turn of the event loop, runs the window's start.
class TStartOnShowDialog : public TSetupDialog {
public:
    static constexpr int kStartMessage = 2029;

protected:
    TStartOnShowDialog(QWidget* owner, std::function<void()> start);

    // Where the first show puts the window: centred on its owner.
    virtual void PlaceOnFirstShow();

    bool event(QEvent* event) override;
    void FormShow() override;

private:
    std::function<void()> m_start;
    bool m_started = false;
};

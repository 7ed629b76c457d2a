#pragma once

#include "app/dialogs/dialog_seam.h"

#include <QDialog>
#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace conntest {

// Answers the windows the program runs through the dialog seam, one scripted
// turn each, while it lives; a window beyond the script is refused and fails
// the test, as does a turn left unused.
class DialogTurns : public IDialogSeam {
public:
    using Turn = std::function<int(QDialog&)>;

    DialogTurns() : m_previous(SetDialogSeam(this)) {}
    ~DialogTurns() override
    {
        SetDialogSeam(m_previous);
        EXPECT_TRUE(m_turns.empty()) << m_turns.size() << " window(s) never opened";
    }
    DialogTurns(const DialogTurns&) = delete;
    DialogTurns& operator=(const DialogTurns&) = delete;

    DialogTurns& Then(Turn turn)
    {
        m_turns.push_back(std::move(turn));
        return *this;
    }
    // The next window must be a T; the turn gets it.
    template <class T>
    DialogTurns& ThenA(std::function<int(T&)> turn)
    {
        return Then([turn](QDialog& dialog) {
            auto* window = dynamic_cast<T*>(&dialog);
            EXPECT_NE(window, nullptr) << "another window: " << dialog.objectName().toStdString();
            return window ? turn(*window) : int(QDialog::Rejected);
        });
    }
    int Exec(QDialog& dialog) override
    {
        ++Opened;
        if (m_turns.empty()) {
            ADD_FAILURE() << "unexpected window " << dialog.objectName().toStdString();
            return QDialog::Rejected;
        }
        Turn turn = std::move(m_turns.front());
        m_turns.pop_front();
        return turn(dialog);
    }

    int Opened = 0;

private:
    IDialogSeam* m_previous;
    std::deque<Turn> m_turns;
};

} // namespace conntest

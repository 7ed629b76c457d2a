#pragma once

#include "app/dialogs/dialog_seam.h"

#include <QDialog>
#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace kvrtest {

// Answers the dialogs the code under test runs through the dialog seam,
// nested ones too, from a script while it lives; a dialog beyond the script
// fails the test and is rejected, as does a step left unused. Header only:
// the tests that use it link the seam themselves.
class ScriptedDialogs : public IDialogSeam {
public:
    using Step = std::function<int(QDialog&)>;

    ScriptedDialogs() : m_previous(SetDialogSeam(this)) {}
    ~ScriptedDialogs() override
    {
        SetDialogSeam(m_previous);
        EXPECT_TRUE(m_script.empty()) << m_script.size() << " dialog step(s) never used";
    }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    ScriptedDialogs& Then(Step step)
    {
        m_script.push_back(std::move(step));
        return *this;
    }
    // The next dialog must be a T; the step gets it.
    template <class T>
    ScriptedDialogs& ThenA(std::function<int(T&)> step)
    {
        return Then([step](QDialog& dialog) {
            auto* typed = dynamic_cast<T*>(&dialog);
            EXPECT_NE(typed, nullptr) << "another dialog: " << dialog.objectName().toStdString();
            return typed != nullptr ? step(*typed) : int(QDialog::Rejected);
        });
    }
    int Exec(QDialog& dialog) override
    {
        ++Shown;
        if (m_script.empty()) {
            ADD_FAILURE() << "Dialog beyond the script: " << dialog.objectName().toStdString();
            return QDialog::Rejected;
        }
        Step step = std::move(m_script.front());
        m_script.pop_front();
        return step(dialog);
    }

    int Shown = 0;

private:
    IDialogSeam* m_previous;
    std::deque<Step> m_script;
};

} // namespace kvrtest

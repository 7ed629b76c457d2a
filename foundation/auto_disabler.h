#pragma once

#include <QPointer>
#include <QWidget>

// Keeps a control disabled for the life of a scope, so that the work a button
// started cannot be started again while it runs. The control is enabled again
// when the scope ends, by exception too, even if it was disabled before.
class CAutoDisabler {
public:
    explicit CAutoDisabler(QWidget* control) : m_control(control)
    {
        if (m_control)
            m_control->setEnabled(false);
    }
    ~CAutoDisabler()
    {
        if (m_control)
            m_control->setEnabled(true);
    }
    CAutoDisabler(const CAutoDisabler&) = delete;
    CAutoDisabler& operator=(const CAutoDisabler&) = delete;

private:
    // Not owned; the control may go away while the work runs.
    QPointer<QWidget> m_control;
};

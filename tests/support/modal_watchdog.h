#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

namespace kvrtest {

// Rejects a modal window still open after the bound, so that a test of a
// window that must close by itself fails instead of waiting for ever.
class ModalWatchdog {
public:
    explicit ModalWatchdog(int milliseconds = 10000)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                m_fired = true;
                open->done(QDialog::Rejected);
            }
        });
        m_timer.start(milliseconds);
    }
    ModalWatchdog(const ModalWatchdog&) = delete;
    ModalWatchdog& operator=(const ModalWatchdog&) = delete;

    // A window was left open and had to be closed.
    bool Fired() const { return m_fired; }

private:
    QTimer m_timer;
    bool m_fired = false;
};

} // namespace kvrtest

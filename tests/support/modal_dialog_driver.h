#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace kvrtest {

// Acts on the program's own modal windows from inside their modal loops: each
// modal window that comes up gets the next scripted action. A window beyond
// the script is rejected and fails the test, as does an action left unused.
class ModalDialogDriver : public QObject {
public:
    using Action = std::function<void(QWidget& window)>;

    ModalDialogDriver()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start();
    }
    ~ModalDialogDriver()
    {
        m_timer.stop();
        EXPECT_TRUE(m_script.empty()) << m_script.size() << " modal window(s) never came up";
    }
    ModalDialogDriver(const ModalDialogDriver&) = delete;
    ModalDialogDriver& operator=(const ModalDialogDriver&) = delete;

    ModalDialogDriver& Then(Action action)
    {
        m_script.push_back(std::move(action));
        return *this;
    }
    int Handled() const { return m_handled; }

private:
    void Tick()
    {
        QWidget* window = QApplication::activeModalWidget();
        if (!window) {
            m_current = nullptr;
            return;
        }
        if (window == m_current)
            return;
        m_current = window;
        // A window shown again (a kept dialog run once more) is a new turn.
        window->installEventFilter(this);
        ++m_handled;
        if (m_script.empty()) {
            ADD_FAILURE() << "Unexpected modal window " << window->objectName().toStdString();
            if (auto* dialog = qobject_cast<QDialog*>(window))
                dialog->reject();
            return;
        }
        Action action = std::move(m_script.front());
        m_script.pop_front();
        action(*window);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_current && event->type() == QEvent::Hide) {
            watched->removeEventFilter(this);
            m_current = nullptr;
        }
        return false;
    }

    QTimer m_timer;
    std::deque<Action> m_script;
    QPointer<QWidget> m_current;
    int m_handled = 0;
};

} // namespace kvrtest

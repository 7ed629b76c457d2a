#include "details/windows/window_activation.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>

void HoldInputUntil(const std::function<bool()>& condition, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    // Wakes the wait when nothing else comes.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(milliseconds);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    // Input held back is taken up only when the dispatcher is woken again.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
}

void AwaitActivationBack(QWidget& window)
{
    if (!window.isVisible() || window.isActiveWindow())
        return;
    const QWidget* active = QApplication::activeWindow();
    if (active == nullptr || !active->isVisible())
        window.activateWindow();
    HoldInputUntil([&window] { return !window.isVisible() || window.isActiveWindow(); }, kActivationWaitMs);
}

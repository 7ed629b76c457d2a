#include "details/windows/window_activation.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

void HoldInputUntil(const std::function<bool()>& condition, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds, Qt::PreciseTimer);
    // Wakes the wait when nothing else comes. Armed again for what is left
    // should it come before the deadline: else, with nothing else to come,
    // the wait would never end.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    while (!condition() && !deadline.hasExpired()) {
        if (!wake.isActive())
            wake.start(std::max<qint64>(1, deadline.remainingTime()));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
    // Input held back is taken up only when the dispatcher is woken again.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
}

namespace {

// A window of the program's own that has the activation and is still up.
bool OwnWindowActive()
{
    const QWidget* active = QApplication::activeWindow();
    return active != nullptr && active->isVisible();
}

} // namespace

void AwaitActivationBack(QWidget& window)
{
    // Another window of the program keeps the activation (a send's progress
    // window, a report box): the window behind never gets it back meanwhile,
    // so there is nothing to wait for.
    if (!window.isVisible() || window.isActiveWindow() || OwnWindowActive())
        return;
    window.activateWindow();
    HoldInputUntil([&window] { return !window.isVisible() || window.isActiveWindow() || OwnWindowActive(); },
                   kActivationWaitMs);
}

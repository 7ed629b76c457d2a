/*
 * Posts a heap-allocated event, which Qt's event queue then owns and deletes.
 */
#include "app/controls/window_message.h"

#include <QCoreApplication>

void PostWindowMessage(QObject* receiver, int message, std::uintptr_t wParam, std::intptr_t lParam)
{
    QCoreApplication::postEvent(receiver, new TWindowMessage(message, wParam, lParam));
}

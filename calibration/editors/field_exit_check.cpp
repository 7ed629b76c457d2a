/*
 * Listens to the application-wide focus signal on behalf of one window and passes a left field to
 * the caller's check on a later turn of the event loop.
 */
#include "calibration/editors/field_exit_check.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <vector>

void OnFieldExit(QWidget* window, std::initializer_list<QLineEdit*> fields, QWidget* cancel,
                 std::function<void(QLineEdit*)> check)
{
    // The list's own storage ends with the caller's statement, so the lambda needs a copy.
    std::vector<QLineEdit*> watched(fields);
    QObject::connect(qApp, &QApplication::focusChanged, window,
                     [window, watched, cancel, check](QWidget* old, QWidget* now) {
                         const auto field = std::find(watched.begin(), watched.end(), old);
                         if (field == watched.end() || now == cancel)
                             return;
                         QLineEdit* edit = *field;
                         // With the window as context, a check still pending when the window is
                         // destroyed is dropped.
                         QTimer::singleShot(0, window, [window, edit, check] {
                             if (window->isVisible())
                                 check(edit);
                         });
                     });
}

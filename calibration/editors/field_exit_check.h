#pragma once

#include <functional>
#include <initializer_list>

class QLineEdit;
class QWidget;

// Runs check on a field the focus left, once the focus has settled, so that
// a refusal's message box does not fight the focus change. Leaving for
// cancel checks nothing, and nothing runs while the window is hidden.
void OnFieldExit(QWidget* window, std::initializer_list<QLineEdit*> fields, QWidget* cancel,
                 std::function<void(QLineEdit*)> check);

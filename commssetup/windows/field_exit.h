#pragma once

#include <functional>

class QLineEdit;
class QWidget;

// The comms windows check a value field when the user leaves it, except when
// it is empty or the focus goes to the window's Cancel button.
void WatchFieldExit(QLineEdit* edit, std::function<void()> check);
// Marks the button whose press must not check the field being left.
void MarkCancelButton(QWidget* button);

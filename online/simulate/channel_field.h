#pragma once

#include <functional>

class QLineEdit;
class QWidget;

// The read-only channel field of the constants dialogs, with the object name
// given; a double click or a typed character runs the action, as the field's
// Select button does.
QLineEdit* MakeConstantChannelField(const char* name, QWidget* parent, std::function<void()> onDoubleClick);

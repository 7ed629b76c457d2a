#pragma once

#include <functional>

class QLineEdit;
class QString;
class QWidget;

// The read-only channel field of the constants dialogs, with the object name
// given. A double click runs the action, as the field's Select button does,
// with no text; typing runs it with the letters typed, for the channel
// window to search for.
QLineEdit* MakeConstantChannelField(const char* name, QWidget* parent, std::function<void(const QString&)> onPick);

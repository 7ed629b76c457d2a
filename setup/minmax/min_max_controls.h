#pragma once

#include <QString>

#include <functional>

class QLineEdit;
class QWidget;

// Controls the min/max, tell-tale and speed windows build alike.

// A read-only channel name field with the object name given.
QLineEdit* MakeChannelField(const char* name, QWidget* parent);
// Runs the action on a double click on the field, as its Select button does.
void OnDoubleClick(QWidget* field, std::function<void()> action);

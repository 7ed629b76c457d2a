#pragma once

#include <functional>

class QWidget;

// How long the window system is given to move the activation or the focus.
inline constexpr int kActivationWaitMs = 500;

// Waits until the condition holds or the time is up, holding the user's
// keys and clicks back meanwhile (every other event goes on): input typed
// while windows change goes to the window that has the focus in the end.
void HoldInputUntil(const std::function<bool()>& condition, int milliseconds);

// The window a window in front of it just left (a report box, a progress
// window): while no window of the program has the activation, it is given
// it and waited for, and the input held meanwhile follows it; when another
// window of the program has it, nothing is waited for.
void AwaitActivationBack(QWidget& window);

#pragma once

#include "app/dialogs/error_handler.h"
#include "foundation/prompt.h"
#include "platform/exception.h"

#include <QWidget>

// Runs a handler the user triggered; a failure it raises is told to the
// user in a box captioned with the window's caption instead of reaching the
// event loop.
template <class F>
void ReportFailures(const QWidget* window, F&& handler)
{
    try {
        handler();
    } catch (const Exception& failure) {
        ShowErrorMessage(failure.Message(), window != nullptr ? window->window()->windowTitle() : QString(),
                         MB_OK | MB_ICONERROR);
    }
}

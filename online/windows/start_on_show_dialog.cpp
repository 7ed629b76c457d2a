/*
 * Runs a window's start callback from a posted message, with a flag so that hiding and showing the
 * window again does not start it twice.
 */
#include "online/windows/start_on_show_dialog.h"

#include "app/controls/window_message.h"

#include <utility>

TStartOnShowDialog::TStartOnShowDialog(QWidget* owner, std::function<void()> start)
    : TSetupDialog(owner), m_start(std::move(start))
{
}

void TStartOnShowDialog::PlaceOnFirstShow()
{
    PlaceWindow();
}

void TStartOnShowDialog::FormShow()
{
    if (m_started)
        return;
    // Set before placing and posting, so that a nested show cannot post a second message.
    m_started = true;
    PlaceOnFirstShow();
    PostWindowMessage(this, kStartMessage, 0, 0);
}

bool TStartOnShowDialog::event(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(kStartMessage)) {
        m_start();
        return true;
    }
    return TSetupDialog::event(event);
}

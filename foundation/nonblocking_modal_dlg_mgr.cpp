#include "foundation/nonblocking_modal_dlg_mgr.h"

#include <QApplication>

CNonBlockingModalDlgMgr::CNonBlockingModalDlgMgr(std::unique_ptr<QWidget> dialog, QWidget* owner)
    : m_dialog(dialog.release())
    , m_owner(owner ? owner : QApplication::activeWindow())
{
    if (m_owner == m_dialog)
        m_owner = nullptr;
    if (m_dialog) {
        m_dialog->show();
        m_dialog->raise();
        m_dialog->activateWindow();
        m_dialog->repaint();
    }
    if (m_owner) {
        m_owner->setEnabled(false);
        // Disabling a window disables the windows it parents; the dialog
        // itself must stay usable (its Cancel button, for one).
        if (m_dialog && m_dialog->isWindow() && !m_dialog->isEnabled())
            m_dialog->setEnabled(true);
    }
}

CNonBlockingModalDlgMgr::~CNonBlockingModalDlgMgr()
{
    const bool wasActive = m_dialog && m_dialog->isActiveWindow();
    if (m_owner)
        m_owner->setEnabled(true);
    delete m_dialog.data();
    // The owner was disabled while the window in front of it was active, so
    // nothing gives the activation back to it: without this no window is
    // active once the work is done, and the next click on the owner only
    // activates it (a menu command is lost).
    const QWidget* active = QApplication::activeWindow();
    if (wasActive && m_owner && m_owner->isVisible() && (active == nullptr || !active->isVisible()))
        m_owner->activateWindow();
}

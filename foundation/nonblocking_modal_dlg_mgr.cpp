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
    if (m_owner)
        m_owner->setEnabled(true);
    delete m_dialog.data();
}

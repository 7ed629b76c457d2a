#include "app/dialogs/setup_dialog.h"

#include "app/controls/list_view_states.h"
#include "app/help/html_help.h"
#include "config/document/channel_count_check.h"
#include "device/device_config.h"
#include "foundation/form_placement.h"

#include <QCloseEvent>
#include <QShowEvent>

TSetupDialog::TSetupDialog(QWidget* owner, int helpContext, Qt::WindowFlags flags)
    : QDialog(owner, flags), HelpContext(helpContext)
{
}

TSetupDialog::~TSetupDialog()
{
    if (!m_closed && m_editedConfig != nullptr)
        m_editedConfig->ResetIdentChanges();
}

bool TSetupDialog::FormCloseQuery()
{
    return ChannelCountAllowsClose(m_editedConfig);
}

void TSetupDialog::ButtonHelpClick()
{
    ApplicationHelpContext(HelpContext);
}

void TSetupDialog::OkRequested()
{
    CloseAccepted();
}

void TSetupDialog::FormClose(bool)
{
}

bool TSetupDialog::MayClose()
{
    return true;
}

void TSetupDialog::FormShow()
{
    PlaceWindow();
}

void TSetupDialog::PlaceWindow()
{
    if (m_rectState == nullptr || !m_rectState->RestoreWindowRect(this))
        CenterFormOnOwner(this);
}

void TSetupDialog::CloseAccepted()
{
    CloseOnce(true);
    m_shown = false;
    QDialog::done(Accepted);
}

void TSetupDialog::CloseOnce(bool ok)
{
    if (m_closed)
        return;
    m_closed = true;
    FormClose(ok);
    if (m_editedConfig != nullptr)
        m_editedConfig->ResetIdentChanges();
}

void TSetupDialog::done(int result)
{
    if (!MayClose())
        return;
    if (result == Accepted) {
        OkRequested();
        return;
    }
    CloseOnce(false);
    m_shown = false;
    QDialog::done(result);
}

void TSetupDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A show the window system makes (a minimised window restored) opens nothing.
    if (event->spontaneous() || m_shown)
        return;
    // A window closed and shown again opens anew.
    m_shown = true;
    m_closed = false;
    FormShow();
}

void TSetupDialog::closeEvent(QCloseEvent* event)
{
    if (!MayClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

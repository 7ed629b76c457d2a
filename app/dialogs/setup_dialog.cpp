/*
 * Runs the opening and closing of a setup window through a few overridable steps. The first show
 * of an opening resets the flags and calls FormShow; done asks MayClose, then sends Accepted to
 * OkRequested and any other result straight to the close work. Both ways meet in CloseOnce, which
 * m_closed keeps to one run per opening. Window placement comes from the shared list state or from
 * the user's settings, and registry exceptions there never reach the caller.
 */
#include "app/dialogs/setup_dialog.h"

#include "app/controls/list_view_states.h"
#include "app/help/html_help.h"
#include "config/document/channel_count_check.h"
#include "device/device_config.h"
#include "foundation/form_placement.h"
#include "foundation/registry_keys.h"
#include "platform/exception.h"
#include "platform/registry.h"

#include <QCloseEvent>
#include <QShowEvent>

TSetupDialog::TSetupDialog(QWidget* owner, int helpContext, Qt::WindowFlags flags)
    : QDialog(owner, flags), HelpContext(helpContext)
{
}

TSetupDialog::~TSetupDialog()
{
    // Covers a window destroyed without being closed. FormClose is not called here, since a
    // virtual call in this destructor no longer reaches a derived override.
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

void TSetupDialog::PlaceFromSettings(const QString& key, int width, int height,
                                     const std::function<void(TRegistry*)>& read)
{
    TRegistry reg;
    bool opened = false;
    try {
        OpenAppUserKey(reg);
        opened = reg.OpenKey(key, false);
    } catch (const Exception&) {
    }
    try {
        PlaceFormWindow(width, height, opened ? &reg : nullptr, this);
    } catch (const Exception&) {
        // A placement that fails while being read is replaced by the default size, as if no key
        // had been opened.
        PlaceFormWindow(width, height, nullptr, this);
    }
    if (!read)
        return;
    try {
        read(opened ? &reg : nullptr);
    } catch (const Exception&) {
    }
}

void TSetupDialog::KeepPlacementInSettings(const QString& key, const std::function<void(TRegistry&)>& write)
{
    try {
        TRegistry reg;
        OpenAppUserKey(reg);
        if (!reg.OpenKey(key, true))
            return;
        SaveWindowPlacement(reg, this);
        if (write)
            write(reg);
    } catch (const Exception&) {
        // The placement is simply not kept.
    }
}

void TSetupDialog::CloseAccepted()
{
    CloseOnce(true);
    m_shown = false;
    // Calls the base directly: this class's own done would send Accepted to OkRequested again and
    // never end.
    QDialog::done(Accepted);
}

void TSetupDialog::CloseOnce(bool ok)
{
    if (m_closed)
        return;
    // Set before FormClose, so that a close started from inside it does not run the work twice.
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
    // Lets the next show count as a new opening; a window merely hidden keeps the flag and is not
    // placed again.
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
    // The base turns closing a visible dialog into reject, which comes back through done, so
    // MayClose is asked a second time for the same close.
    QDialog::closeEvent(event);
}

#include "app/dialogs/dialog_seam.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

namespace {

IDialogSeam* g_installed = nullptr;

} // namespace

int ExecDialog(QDialog& dialog)
{
    const QPointer<QWidget> owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    const int result = g_installed ? g_installed->Exec(dialog) : dialog.exec();
    // A window shown while no window was active (just after a progress window
    // went) gives the activation back to nobody when it closes; the first
    // click on its owner would then only activate the owner, and a menu
    // command chosen with it would be lost.
    const QWidget* active = QApplication::activeWindow();
    if (owner && owner->isVisible() && owner->isEnabled() && (active == nullptr || !active->isVisible()))
        owner->activateWindow();
    return result;
}

IDialogSeam* SetDialogSeam(IDialogSeam* seam)
{
    IDialogSeam* previous = g_installed;
    g_installed = seam;
    return previous;
}

#include "app/dialogs/dialog_seam.h"

#include <QDialog>

namespace {

IDialogSeam* g_installed = nullptr;

} // namespace

int ExecDialog(QDialog& dialog)
{
    if (g_installed)
        return g_installed->Exec(dialog);
    return dialog.exec();
}

IDialogSeam* SetDialogSeam(IDialogSeam* seam)
{
    IDialogSeam* previous = g_installed;
    g_installed = seam;
    return previous;
}
